/*
 * Defines the ribbon's shared vocabulary: the keys, type values, identifiers, icon names and
 * object names that descriptions, the bundle lookup and the host are compared against. Every
 * definition sits in an extern "C" block, so the names keep C linkage. Most are QStrings, some
 * identifiers exist only as 8-bit C strings, and one set of QStrings is made from C strings when
 * the library loads. The entries of the three .def lists expand through an X macro that is
 * redefined before each include, so one list can yield mutable QStrings, const QStrings or C
 * strings. Several objects are not const, so a write to one changes the value for every reader.
 */
#include "ribbondeck/RibbonDataVocabulary.h"

extern "C" {

// Keys of the map the host returns for a menu entry's state; the tests' menu replies use the
// enabled key.
const QString QtitanRibbonMenuItemEnabledKey = QStringLiteral("menuItemEnabledKey");
const QString QtitanRibbonMenuItemHiddenKey = QStringLiteral("menuItemHiddenKey");
const QString QtitanRibbonMenuItemTitleKey = QStringLiteral("menuItemTitleKey");
const QString QtitanRibbonMenuItemCheckedKey = QStringLiteral("menuItemCheckedKey");
const QString QtitanRibbonMenuItemsKey = QStringLiteral("menuItemsKey");

// Each entry of the keys list becomes a QString named by its first argument, with its second as
// the text; unlike the identifiers further down, these are not const.
#define X(name, text) QString name = QStringLiteral(text);
#include "ribbondeck/RibbonDescriptionKeys.def"
#undef X

// Fixed words compared against description values; ico and png are lowercase file suffixes.
const QString CONTROL_VALUE = QStringLiteral("CONTROL");
const QString GALLERY_VALUE = QStringLiteral("GALLERY");
const QString GALLERY_GROUP_VALUE = QStringLiteral("GALLERY_GROUP");
const QString GALLERY_GROUP_MAP_VALUE = QStringLiteral("GALLERY_GROUP_MAP");
const QString GALLERY_POPUP_VALUE = QStringLiteral("GALLERY_POPUP");
const QString GALLERY_ITEMS_ACTION_VALUE = QStringLiteral("GALLERY_ITEMS_ACTION");
const QString GALLERY_ITEMS_PREVIEW_VALUE = QStringLiteral("GALLERY_ITEMS_PREVIEW");
const QString DYNAMIC_MENU_ITEM_VALUE = QStringLiteral("DYNAMIC_MENU_ITEM");
const QString ICO_VALUE = QStringLiteral("ico");
const QString PNG_VALUE = QStringLiteral("png");

// Same macro, this time yielding const QStrings.
#define X(name, text) const QString name = QStringLiteral(text);
#include "ribbondeck/RibbonIdentifiers.def"
#undef X

// Identifiers kept as 8-bit strings for code that takes const char*; several get QString twins
// further down.
const char* DYNAMIC_MENU_CVALUE = "DYNAMIC_MENU";
const char* DYNAMIC_MENU_ITEM_START_CVALUE = "DYNAMIC_MENU_ITEM_START";
const char* DYNAMIC_MENU_ITEM_END_CVALUE = "DYNAMIC_MENU_ITEM_END";
const char* ID_RIBBON_FONT_ITEM_CVALUE = "ID_RIBBON_FONT_ITEM";
const char* ID_RIBBON_TAG_VIEW_CVALUE = "ID_RIBBON_TAG_VIEW";
const char* ID_RIBBON_ICON_VIEW_CVALUE = "ID_RIBBON_ICON_VIEW";
const char* ID_RIBBON_TIME_VIEW_CVALUE = "ID_RIBBON_TIME_VIEW";
const char* ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_CVALUE = "ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE";
const char* ID_RIBBON_TIME_VIEW_TOPICS_ON_START_CVALUE = "ID_RIBBON_TIME_VIEW_TOPICS_ON_START";
// Separators have two spellings, each with its own constant.
const char* SEPARATOR_1_CVALUE = "SEPARATOR";
const char* SEPARATOR_2_CVALUE = "-";
const char* SMALL_BUTTON_CVALUE = "SMALL_BUTTON";

// Made when the library is loaded, from the 8-bit twins above (constant
// initialised, so they are ready before this runs).
QString DYNAMIC_MENU_VALUE = QString::fromUtf8(DYNAMIC_MENU_CVALUE);
QString DYNAMIC_MENU_ITEM_START_VALUE = QString::fromUtf8(DYNAMIC_MENU_ITEM_START_CVALUE);
QString DYNAMIC_MENU_ITEM_END_VALUE = QString::fromUtf8(DYNAMIC_MENU_ITEM_END_CVALUE);
QString ID_RIBBON_FONT_ITEM_VALUE = QString::fromUtf8(ID_RIBBON_FONT_ITEM_CVALUE);
QString ID_RIBBON_TAG_VIEW_VALUE = QString::fromUtf8(ID_RIBBON_TAG_VIEW_CVALUE);
QString ID_RIBBON_ICON_VIEW_VALUE = QString::fromUtf8(ID_RIBBON_ICON_VIEW_CVALUE);
QString SEPARATOR_1_VALUE = QString::fromUtf8(SEPARATOR_1_CVALUE);
QString SEPARATOR_2_VALUE = QString::fromUtf8(SEPARATOR_2_CVALUE);
QString SMALL_BUTTON_VALUE = QString::fromUtf8(SMALL_BUTTON_CVALUE);
QString ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_VALUE = QString::fromUtf8(ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_CVALUE);
QString ID_RIBBON_TIME_VIEW_TOPICS_ON_START_VALUE = QString::fromUtf8(ID_RIBBON_TIME_VIEW_TOPICS_ON_START_CVALUE);
QString ID_RIBBON_TIME_VIEW_VALUE = QString::fromUtf8(ID_RIBBON_TIME_VIEW_CVALUE);

// These identifiers exist only in 8-bit form, so comparing one with a QString needs a conversion.
const char* ID_RIBBON_BUTTON_ICON_MARKERS_CVALUE = "ID_RIBBON_BUTTON_ICON_MARKERS";
const char* ID_RIBBON_BUTTON_TEXT_MARKERS_CVALUE = "ID_RIBBON_BUTTON_TEXT_MARKERS";
const char* ID_RIBBON_GROUP_ITEM_PRIORITY_CVALUE = "ID_RIBBON_GROUP_ITEM_PRIORITY";
const char* ID_RIBBON_GROUP_ITEM_PROGRESS_CVALUE = "ID_RIBBON_GROUP_ITEM_PROGRESS";
const char* ID_RIBBON_ICON_VIEW_CMB_ICONS_CVALUE = "ID_RIBBON_ICON_VIEW_CMB_ICONS";
const char* ID_RIBBON_TAG_VIEW_CMB_TAGS_CVALUE = "ID_RIBBON_TAG_VIEW_CMB_TAGS";
const char* ID_RIBBON_BUTTON_ICON_VIEW_CVALUE = "ID_RIBBON_BUTTON_ICON_VIEW";
const char* ID_RIBBON_BUTTON_TAG_VIEW_CVALUE = "ID_RIBBON_BUTTON_TAG_VIEW";
const char* ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO_CVALUE = "ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO";
const char* ID_RIBBON_GROUP_ITEM_FILTER_CVALUE = "ID_RIBBON_GROUP_ITEM_FILTER";
const char* ID_RIBBON_SHARE_MENU_CVALUE = "ID_RIBBON_SHARE_MENU";
const char* ID_RIBBON_GALLERY_THEMES_CVALUE = "ID_RIBBON_GALLERY_THEMES";

// The font control identifiers carry no _CVALUE suffix but are still plain C strings, while the
// alignment menu identifier after them is a QString.
const char* ID_RIBBON_FONT_CTRL_BTN_BOLD = "ID_RIBBON_FONT_CTRL_BTN_BOLD";
const char* ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT = "ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT";
const char* ID_RIBBON_FONT_CTRL_BTN_COLOR = "ID_RIBBON_FONT_CTRL_BTN_COLOR";
const char* ID_RIBBON_FONT_CTRL_BTN_DECREASE = "ID_RIBBON_FONT_CTRL_BTN_DECREASE";
const char* ID_RIBBON_FONT_CTRL_BTN_INCREASE = "ID_RIBBON_FONT_CTRL_BTN_INCREASE";
const char* ID_RIBBON_FONT_CTRL_BTN_ITALIC = "ID_RIBBON_FONT_CTRL_BTN_ITALIC";
const char* ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH = "ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH";
const char* ID_RIBBON_FONT_CTRL_BTN_UNDERLINE = "ID_RIBBON_FONT_CTRL_BTN_UNDERLINE";
const char* ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY = "ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY";
const char* ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE = "ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE";
const char* ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER = "ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER";
const char* ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT = "ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT";
const char* ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT = "ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT";
QString ID_RIBBON_FONT_MENU_ALIGNMENT = QStringLiteral("ID_RIBBON_FONT_MENU_ALIGNMENT");

// Icon names from the .def list become const char pointers; the two tag icon names after it are
// QStrings.
#define X(name, text) const char* name = text;
#include "ribbondeck/RibbonIconNames.def"
#undef X
QString insert_tags_16_File = QStringLiteral("insert_tags_16");
QString insert_tags_32_File = QStringLiteral("insert_tags_32");

// The identifier that ribbonBundle() passes to the bundle lookup; because it is writable, changing
// it at run time redirects every later lookup.
QString bundleIdentifier = QStringLiteral("com.tarnwick.quillmap.RibbonDeck");
const char* objNameRibbonRenameDialog = "RibbonRenameDialog";
const char* objNameRibbonCustomizeDialog = "RibbonCustomizeDialog";
const char* objNameLineEditName = "lineEditName";
const char* ID_STICKY_NOTE_COLOR_GALLERY = "ID_STICKY_NOTE_COLOR_GALLERY";
// Starts with the @(#) marker that the what tool scans for, and ends in a newline.
const char RibbonDeckVersionString[] = "@(#)PROGRAM:RibbonDeck  PROJECT:RibbonDeck-2.0.0\n";
const double RibbonDeckVersionNumber = 2.0;

// A writable default of 20 shared by every user of this symbol.
int s_menuItemHeight = 20;

} // extern "C"
