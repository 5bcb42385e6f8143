// The one Qt application object of a process that shows ribbons, made by
// Quillmap::PrepareDataForQtitanRibbon() before anything else of Qt.
#pragma once

#include "ribbondeck_export.h"

#include <QApplication>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqApplication : public QApplication {
    Q_OBJECT
public:
    CvqApplication(int& argc, char** argv);
};

} // namespace Quillmap
