#include "WebDialog.h"

namespace merxa::store {

// This build has no web view: page functions report that nothing could be
// shown. The web view build provides the real dialog here.
std::shared_ptr<WebDialog> createDefaultWebDialog()
{
    return nullptr;
}

} // namespace merxa::store
