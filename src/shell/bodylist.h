#pragma once

class QGroupBox;
class QListWidget;
class QString;
class QWidget;

namespace velkor {

// The frame and fixed-pitch list of bodies shared by the selection and the register:
// rows of 109 characters whose columns line up, only the names in view.
QListWidget *makeBodyList(QWidget *dialog, const QString &frameCaption, int frameHeightTwips, QGroupBox **frame);

}  // namespace velkor
