#include "CvqApplication.h"

namespace Quillmap {

CvqApplication::CvqApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

} // namespace Quillmap
