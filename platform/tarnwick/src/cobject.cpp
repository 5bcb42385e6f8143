/*
 * Gives CObject and CException their runtime class records. CException::Delete frees an exception,
 * and AtlThrow throws a CAtlException holding the given code.
 */
#include "tarnwick/cobject.h"

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"CObject"};
    return &runtimeClass;
}

CObject::~CObject() = default;

const CRuntimeClass* CException::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"CException"};
    return &runtimeClass;
}

void CException::Delete()
{
    delete this;
}

void AtlThrow(long hr)
{
    throw CAtlException(hr);
}
