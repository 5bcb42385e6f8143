// A combo box whose drop-down is an ordinary menu. It shows the title of the
// last command chosen from that menu as its single entry (the entry's
// Qt::UserRole data is the command's tag); its own list never shows.
//
// Owns the menu (deleted with the combo box); the last chosen action is only
// remembered, it belongs to the menu. A null menu gives a plain combo box.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QComboBox>
#include <QPointer>

class QAction;
class QMenu;

namespace Quillmap {

class RIBBONDECK_EXPORT CMenuComboBox : public QComboBox {
    Q_OBJECT
public:
    CMenuComboBox(QMenu* menu, QWidget* parent);
    ~CMenuComboBox() override;

    QMenu* getMainMenu() const;
    QAction* currentAction() const;

    void showPopup() override;
    void hidePopup() override;

    // Shows entry index of the menu (0 when out of range).
    virtual void setCurrentAction(int index);
    // Lets a menu filled on demand fill itself, then shows the stored entry.
    void updateMenu();

public slots:
    virtual void setCurrentAction(QAction* action);
    virtual void menuHidden();

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_currentAction;
    int m_currentIndex = 0;
};

} // namespace Quillmap
