/*
 * Defines CvqLogException's destructor here, out of line, as the defaulted one.
 */
#include "kvplatformutilities/cvqlogexception.h"

CvqLogException::~CvqLogException() = default;
