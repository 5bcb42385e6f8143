/*
 * Exports the library's version number and version string with C linkage.
 */
#include "sockvane/sockvane.h"

extern "C" {
const double SockvaneVersionNumber = 1.0;
const unsigned char SockvaneVersionString[] = "@(#)PROGRAM:Sockvane  PROJECT:Sockvane-1\n";
}
