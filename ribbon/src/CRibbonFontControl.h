// The ribbon's compound font control: a two-row panel that edits the
// character format of the host's selection. Top row: family list, size list,
// grow and shrink; bottom row: bold, italic, underline, strikethrough, text
// colour, alignment menu and clear format. Buttons send commands through the
// bridge's performAction(); the two lists and the colour report values
// through sendDataToHandler(). The host's state comes back through the
// bridge's validateControls(), which uses the size accessors.
//
// Widgets and actions are owned through Qt parenting (layouts, buttons, the
// alignment button and menu); the control itself belongs to the popup menu
// it is put in. The bridge is borrowed. Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/RibbonToolBarControl.h>

#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>

class CRibbonControlHelper;
class QAction;
class QComboBox;
class QFontComboBox;
class QFrame;
class QHBoxLayout;
class QMenu;

namespace Qtitan {
class RibbonGroup;
}

namespace Quillmap {

class CvqPopupColorButton;

class RIBBONDECK_EXPORT CRibbonFontControl : public Qtitan::RibbonToolBarControl {
    Q_OBJECT
public:
    static const QString m_separatorLightStyleSheet;
    static const QString m_separatorDarkStyleSheet;

    CRibbonFontControl(CRibbonControlHelper* bridge, Qtitan::RibbonGroup* group);
    ~CRibbonFontControl() override;

    // Builds the panel from the "controls" dictionary; nothing for anything else.
    void createFontControl(const QVariant& dictionary);
    // The alignment button with its menu; null without an alignment entry.
    QWidget* alignTextControl(const QVariant& dictionary);
    static QFrame* verticalLineFrame();
    // Gives object the texts, identity and connections of the entry identifier.
    void addDataToObject(const QString& identifier, const QVariant& dictionary, QObject* object);
    QList<QAction*>& actionsToCustomize();

    float getFontSize() const;
    bool isAutoFontSize() const;
    bool existsAutoFontSize() const;
    void setFontSize(float size);
    void setAutoFontSize(bool select, bool exists);
    static void setCombobox(QComboBox* combo, const QString& text);

    // Hands visitor the family list, size list, grow, shrink, bold, italic,
    // underline, strikethrough, the three alignments, colour and clear format.
    void validateControls(std::function<void(QObject*)> visitor);
    void changeIconsAppearence();
    // Shows color on the colour button without sending it.
    void colorChanged(const QColor& color);

    // The family list, made first if it does not exist yet.
    QFontComboBox* fontFamilyList() const;
    bool hasFontFamilyList() const { return m_fontFamily != nullptr; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QComboBox* fontSizeList() const { return m_fontSize; }
    CvqPopupColorButton* colorButton() const { return m_colorButton; }
    QAction* colorAction() const { return m_colorAction; }
    QAction* boldAction() const { return m_boldAction; }
    QMenu* alignmentMenu() const { return m_alignMenu; }

public slots:
    void menuHidden();
    void textComboBox(int index);
    void textColor(const QColor& col);
    void setColorText();
    void closeParentMenu();

protected:
    bool event(QEvent* event) override;

private:
    void ensureFontFamilyList();
    QAction* toggleAction(const char* dark16, const char* dark32, const char* light16, const char* light32);

    QList<QAction*> m_actionsToCustomize;
    QAction* m_boldAction = nullptr;
    QAction* m_underlineAction = nullptr;
    QAction* m_italicAction = nullptr;
    QAction* m_strikethroughAction = nullptr;
    QAction* m_colorAction = nullptr;
    QAction* m_growFontAction = nullptr;
    QAction* m_shrinkFontAction = nullptr;
    QAction* m_alignCenterAction = nullptr;
    QAction* m_alignLeftAction = nullptr;
    QAction* m_alignRightAction = nullptr;
    QAction* m_alignMenuAction = nullptr;
    QFontComboBox* m_fontFamily = nullptr;
    // Until the family list exists: the row it goes into and its description.
    QHBoxLayout* m_topRow = nullptr;
    QVariant m_familyDictionary;
    QComboBox* m_fontSize = nullptr;
    QFrame* m_separators[3] = {nullptr, nullptr, nullptr};
    QMenu* m_alignMenu = nullptr;
    QAction* m_clearFormatAction = nullptr;
    CvqPopupColorButton* m_colorButton = nullptr;
    QPointer<CRibbonControlHelper> m_bridge;
};

} // namespace Quillmap
