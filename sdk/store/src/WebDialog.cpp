/*
 * Holds one web dialog for the process. The first webDialog() call creates the default unless
 * installWebDialog() already set one, and after that only installWebDialog() replaces it.
 */
#include "WebDialog.h"

namespace merxa::store {

namespace {

struct Installed {
    bool created = false;
    std::shared_ptr<WebDialog> dialog;
};

Installed& installed()
{
    static Installed state;
    return state;
}

} // namespace

WebDialog* webDialog()
{
    Installed& state = installed();
    if (!state.created) {
        state.created = true;
        if (!state.dialog)
            state.dialog = createDefaultWebDialog();
    }
    return state.dialog.get();
}

void installWebDialog(std::shared_ptr<WebDialog> dialog)
{
    // Marking it created stops a later webDialog() from swapping an installed null for the
    // default.
    installed().created = true;
    installed().dialog = std::move(dialog);
}

} // namespace merxa::store
