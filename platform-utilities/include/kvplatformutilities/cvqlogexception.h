// CvqLogException: thrown by value by CvqLogWriter when its log folder is
// missing and cannot be made. Its type is the whole message.
#pragma once

#include "kvplatformutilities_export.h"

class KVPLATFORMUTILITIES_EXPORT CvqLogException {
public:
    CvqLogException() = default;
    CvqLogException(const CvqLogException&) = default;
    virtual ~CvqLogException();
};
