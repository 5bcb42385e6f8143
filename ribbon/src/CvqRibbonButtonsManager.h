// The account button at the right end of the ribbon's tab row: a round
// picture of the signed-in user (initials on a blue disc, or the bundle's
// profile image), the user's name beside it and a menu of account commands,
// all from the account dictionary the host hands back for
// "ID_RIBBON_BUTTON_ACCOUNT". Without an account the button is empty and
// disabled.
//
// The manager filters the events of the whole application while it lives,
// only to title the account button's tool tip; every event passes on.
// Ownership: the view controller owns the manager; the action, its menu and
// the button belong to the bar. Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

class QAction;
class QMenu;

namespace Qtitan {
class RibbonButton;
}

namespace Quillmap {

class CvqRibbonBar;

class RIBBONDECK_EXPORT CvqRibbonButtonsManager : public QObject {
    Q_OBJECT
public:
    CvqRibbonButtonsManager(CvqRibbonBar* bar, QObject* parent);
    ~CvqRibbonButtonsManager() override;

    void addAccountButton();
    // Empties the button (no picture, name or tool tip) and disables it.
    void disableAccountButton();
    // Takes any object; only an account dictionary is applied.
    void updateButton(const QVariant& object);
    // Applies an account dictionary; a dictionary without "name" disables
    // the button. Nothing changes under an open account menu.
    void updateAccountButton(const QVariantMap& dictionary);
    // Sends the button an enter or leave event for where the cursor is now.
    void updateAccountButton();
    QList<Qtitan::RibbonButton*> buttons() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<CvqRibbonBar> m_ribbonBar;
    QPointer<QAction> m_accountAction;
    QPointer<Qtitan::RibbonButton> m_accountButton;
    QList<QPointer<Qtitan::RibbonButton>> m_buttons;
};

} // namespace Quillmap
