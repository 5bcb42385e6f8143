#include "MXSWebController.h"

namespace merxa::store {

// The dialog on the browser engine, one per process.
std::shared_ptr<WebDialog> createDefaultWebDialog()
{
    return MXSWebController::sharedInstance();
}

} // namespace merxa::store
