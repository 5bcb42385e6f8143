// Contextual pages: the icon, tag and time view pages that are on the ribbon
// only while the host wants them. A page helper builds its page, keeps it
// while it is detached from the bar, and adds the page's own controls: a
// combo box whose drop-down is a menu the host fills, and small buttons,
// some in exclusive pairs.
//
// Ownership: the ribbon bar owns the helpers; a helper deletes its page and
// its combo box when they still exist. Thread: main thread.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/Qtitan.h>

#include <QActionGroup>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QAction;
class QtitanRibbonDataParser;

namespace Qtitan {
class RibbonBar;
class RibbonGroup;
class RibbonPage;
}

namespace Quillmap {

class CMenuComboBox;

class RIBBONDECK_EXPORT CContextualPageHelperBase : public QObject {
    Q_OBJECT
public:
    CContextualPageHelperBase(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser);
    ~CContextualPageHelperBase() override;

    virtual QString configFileName() const = 0;
    virtual Qtitan::ContextColor contextColor() const = 0;
    virtual void showPage();
    virtual void hidePage();

    // Creates the page on the bar from its description; "hidden" leaves it detached.
    void init(const QVariantMap& pageDescription);
    Qtitan::RibbonBar* ribbonBar() const;
    Qtitan::RibbonPage* contextPage() const;

protected:
    QtitanRibbonDataParser* m_parser = nullptr;
    Qtitan::RibbonBar* m_ribbonBar = nullptr;
    QPointer<Qtitan::RibbonPage> m_contextPage;
};

class RIBBONDECK_EXPORT CContextualIndexViewPageHelper : public CContextualPageHelperBase {
    Q_OBJECT
public:
    CContextualIndexViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser, const QString& configFileName,
                                   const QString& comboIdentifier, int comboMinimumWidth);
    ~CContextualIndexViewPageHelper() override;

    QString configFileName() const override;
    Qtitan::ContextColor contextColor() const override;
    virtual void addAction(QAction* action, const QString& identifier);

    // One entry of a contextual group's "controls": the combo box or a small
    // button; null when the entry is neither.
    QAction* addControlsToGroup(Qtitan::RibbonGroup* group, const QVariantMap& controlEntry);
    // Shows entry index of the combo's menu; nothing without a combo box.
    void comboBoxSelectItem(int index);
    void hidePopupMenu();
    CMenuComboBox* comboBox() const;

protected:
    QString m_configFileName;
    QString m_comboIdentifier;
    QPointer<CMenuComboBox> m_comboBox;
    int m_comboMinimumWidth = 0;
    QActionGroup m_titleGroup;
    QActionGroup m_formattingGroup;
};

class RIBBONDECK_EXPORT CContextualIconViewPageHelper : public CContextualIndexViewPageHelper {
    Q_OBJECT
public:
    CContextualIconViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser);
};

class RIBBONDECK_EXPORT CContextualTagViewPageHelper : public CContextualIndexViewPageHelper {
    Q_OBJECT
public:
    CContextualTagViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser);
};

class RIBBONDECK_EXPORT CContextualTimeViewPageHelper : public CContextualIndexViewPageHelper {
    Q_OBJECT
public:
    CContextualTimeViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser);
    void addAction(QAction* action, const QString& identifier) override;

private:
    QActionGroup m_topicDateGroup;
};

} // namespace Quillmap
