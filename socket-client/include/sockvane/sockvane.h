// The Sockvane library: the host's Socket.IO client. Include this for all of it.
#pragma once

#include "sockvane_export.h"

#include "sockvane/eventargs.h"
#include "sockvane/mainthreaddispatcher.h"
#include "sockvane/remotesocketclient.h"
#include "sockvane/remotesocketdata.h"
#include "sockvane/response.h"
#include "sockvane/responseeventargs.h"

extern "C" {
SOCKVANE_EXPORT extern const double SockvaneVersionNumber;
SOCKVANE_EXPORT extern const unsigned char SockvaneVersionString[];
}
