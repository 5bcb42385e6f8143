#!/usr/bin/env python3
"""Writes the ribbon descriptions and string tables of the RibbonDeck bundle.

This file is the one place where the ribbon's pages are edited: every entry
carries its English and German texts beside it, and the string ids are derived
from the entry identifiers ("ID_RIBBON_BUTTON_PASTE" -> "IDS_RIBBON_BUTTON_PASTE"
for the title, "..._TIP" for the tool tip). Running it rewrites
  Resources/QtitanRibbon*Config.plist       (XML property lists)
  Resources/{en,de}.lproj/Localizable.strings
  Info.plist
under resources/com.tarnwick.quillmap.RibbonDeck, and the sample host data
resources/sample/host-data.plist with the style files sample/mapstyles/*.mapstyle. The images are made by
make-icons.sh; the bundle test checks that both agree.
"""

import pathlib
import plistlib
import sys

BUNDLE_ID = "com.tarnwick.quillmap.RibbonDeck"
ROOT = pathlib.Path(__file__).resolve().parent.parent / BUNDLE_ID
RESOURCES = ROOT / "Resources"

STRINGS = {}  # string id -> (English, German)


def text(sid, en, de):
    """Registers a localised string and returns its id."""
    known = STRINGS.get(sid)
    if known is not None and known != (en, de):
        sys.exit(f"make-bundle: string {sid} has two different texts: {known} and {(en, de)}")
    STRINGS[sid] = (en, de)
    return sid


def string_id(identifier):
    if identifier.startswith("ID_"):
        return "IDS_" + identifier[3:]
    if identifier.startswith("IDR_"):
        return "IDS_" + identifier[4:]
    return "IDS_" + identifier


def icon(name):
    """A two-size PNG icon: the dark pair on the entry, the light pair for the light appearance."""
    return {
        "icon16": f"darkmode_{name}16",
        "icon32": f"darkmode_{name}32",
        "appearenceModeLight": {"icon16": f"{name}16", "icon32": f"{name}32"},
    }


def ico(name):
    """An ICO icon (several frames in one file), dark on the entry, light for the light appearance."""
    return {
        "imageType": "ico",
        "icon": f"darkmode_{name}",
        "appearenceModeLight": {"imageType": "ico", "icon": name},
    }


def item(identifier, title=None, tip=None, action=None, image=None, sid=None, **keys):
    """One action entry: a ribbon button, a menu entry or a contextual control.

    title and tip are (English, German) pairs; image is the result of icon() or ico().
    """
    entry = {}
    if identifier:
        entry["identifier"] = identifier
    base = sid or string_id(identifier)
    if title:
        entry["title"] = text(base, *title)
    if tip:
        entry["toolTip"] = text(base + "_TIP", *tip)
    if action is not None:
        entry["action"] = action
    if image:
        entry.update(image)
    if "titleUnchecked" in keys:
        entry["titleUnchecked"] = text(base + "_UNCHECKED", *keys.pop("titleUnchecked"))
    entry.update(keys)
    return entry


SEPARATOR = {"type": "SEPARATOR"}
LINE = {"title": "-"}  # a plain separator at any menu depth


def heading(sid, en, de):
    """A bold text separator (first level of a group item's menu only)."""
    return {"type": "SEPARATOR", "title": text(sid, en, de)}


def column_break(invisible=False):
    return {"type": "SEPARATOR", "padding": invisible}


def dynamic_start(owner):
    return {"identifier": owner + "_START", "type": "DYNAMIC_MENU_ITEM_START"}


def dynamic_end(owner):
    return {"identifier": owner + "_END", "type": "DYNAMIC_MENU_ITEM_END"}


CHECK_MARKS = {"stateIcon16": "menucheck16", "stateIcon32": "menucheck32"}


def group(identifier, title, items):
    return {"identifier": identifier, "title": text(string_id(identifier), *title), "GroupItems": items}


def page(identifier, title, groups, **keys):
    description = {"identifier": identifier, "title": text(string_id(identifier), *title), "Groups": groups}
    description.update(keys)
    return description


# --- Home ---------------------------------------------------------------------

home = page("ID_RIBBON_PAGE_HOME", ("Home", "Start"), [
    group("ID_RIBBON_GROUP_CLIPBOARD", ("Clipboard", "Zwischenablage"), [
        item("ID_RIBBON_BUTTON_PASTE", ("Paste", "Einfügen"),
             ("Paste the contents of the clipboard.", "Fügt den Inhalt der Zwischenablage ein."),
             "paste:", icon("paste"), menu=[
                 item("ID_RIBBON_MENU_ITEM_PASTE", ("Paste", "Einfügen"), None, "paste:", icon("paste")),
                 item("ID_RIBBON_MENU_ITEM_PASTE_AS_TEXT", ("Paste as Plain Text", "Als unformatierten Text einfügen"),
                      ("Paste the clipboard text without its formatting.", "Fügt den Text der Zwischenablage ohne Formatierung ein."),
                      "pasteAsPlainText:"),
                 item("ID_RIBBON_MENU_ITEM_PASTE_AS_TOPICS", ("Paste as Topics", "Als Themen einfügen"),
                      ("Make one topic of every line of the clipboard text.", "Erstellt aus jeder Zeile der Zwischenablage ein Thema."),
                      "pasteAsTopics:"),
             ]),
        item("ID_RIBBON_BUTTON_CUT", ("Cut", "Ausschneiden"),
             ("Cut the selection and put it on the clipboard.", "Schneidet die Auswahl aus und legt sie in die Zwischenablage."),
             "cut:", icon("cut")),
        item("ID_RIBBON_BUTTON_COPY", ("Copy", "Kopieren"),
             ("Copy the selection to the clipboard.", "Kopiert die Auswahl in die Zwischenablage."),
             "copy:", icon("copy")),
        item("ID_RIBBON_BUTTON_FORMAT_PAINTER", ("Format Painter", "Format übertragen"),
             ("Copy the format of the selected topic and apply it to other topics.",
              "Übernimmt das Format des ausgewählten Themas für andere Themen."),
             "formatPainter:", icon("formatpainter"), checkable=True),
    ]),
    group("ID_RIBBON_GROUP_INSERT_TOPICS", ("Topics", "Themen"), [
        item("ID_RIBBON_BUTTON_TOPICS", ("Topic", "Thema"),
             ("Add a topic after the selected one (Enter).", "Fügt nach dem ausgewählten Thema ein Thema ein (Eingabe)."),
             "insertTopic:", icon("topic"), menu=[
                 item("ID_RIBBON_MENU_ITEM_TOPIC_AFTER", ("Topic After", "Thema danach"), None, "insertTopic:", icon("topicafter"), tag=0),
                 item("ID_RIBBON_MENU_ITEM_TOPIC_BEFORE", ("Topic Before", "Thema davor"), None, "insertTopic:", icon("topicbefore"), tag=1),
                 item("ID_RIBBON_MENU_ITEM_PARENT_TOPIC", ("Parent Topic", "Übergeordnetes Thema"), None, "insertTopic:", icon("parenttopic"), tag=2),
             ]),
        item("ID_RIBBON_BUTTON_SUBTOPIC", ("Subtopic", "Unterthema"),
             ("Add a subtopic to the selected topic (Tab).", "Fügt dem ausgewählten Thema ein Unterthema hinzu (Tab)."),
             "insertSubtopic:", icon("subtopic")),
        item("ID_RIBBON_BUTTON_FLOATING_TOPIC", ("Floating Topic", "Freies Thema"),
             ("Add a topic that is not attached to the map.", "Fügt ein Thema ein, das nicht mit der Map verbunden ist."),
             "insertFloatingTopic:", icon("floatingtopic")),
        item("ID_RIBBON_BUTTON_CALLOUT", ("Callout", "Legende"),
             ("Add a callout topic to the selected topic.", "Fügt dem ausgewählten Thema eine Legende hinzu."),
             "insertCallout:", icon("callout")),
    ]),
    group("ID_RIBBON_GROUP_OBJECTS", ("Objects", "Objekte"), [
        item("ID_RIBBON_BUTTON_RELATIONSHIP", ("Relationship", "Beziehung"),
             ("Connect two topics with a relationship line.", "Verbindet zwei Themen mit einer Beziehungslinie."),
             "insertRelationship:", icon("relationship"), menu=[
                 heading("IDS_RELATIONSHIP_LINE_SHAPE", "Line Shape", "Linienform"),
                 item("ID_RELATIONSHIP_LINE_BEZIER", ("Curved (Bézier)", "Gebogen (Bézier)"), None, "setRelationshipShape:", icon("linebezier"), tag=0, checkable=True),
                 item("ID_RELATIONSHIP_LINE_STRAIGHT", ("Straight", "Gerade"), None, "setRelationshipShape:", icon("linestraight"), tag=1, checkable=True),
                 item("ID_RELATIONSHIP_LINE_CURVED", ("Arc", "Bogen"), None, "setRelationshipShape:", icon("linecurved"), tag=2, checkable=True),
                 item("ID_RELATIONSHIP_LINE_ANGLED", ("Angled", "Abgewinkelt"), None, "setRelationshipShape:", icon("lineangled"), tag=3, checkable=True),
                 item("ID_RELATIONSHIP_LINE_RIGHT_ANGLE", ("Right Angle", "Rechtwinklig"), None, "setRelationshipShape:", icon("linerightangle"), tag=4, checkable=True),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_LINE_ENDS", ("Line Ends", "Linienenden"), None, None, icon("lineend4_"), tag=7, menu=[
                     item(f"ID_LINE_END_{k}", (en, de), None, "setRelationshipLineEnd:", icon(f"lineend{k}_"), tag=k)
                     for k, en, de in [
                         (1, "None", "Ohne"), (2, "Open Arrow", "Offener Pfeil"), (4, "Arrow", "Pfeil"),
                         (8, "Dot", "Punkt"), (9, "Square", "Quadrat"), (10, "Diamond", "Raute"),
                         (11, "Circle", "Kreis")]
                 ]),
                 item("ID_RELATIONSHIP_SHOW_PARTIALS", ("Show Partial Relationships", "Teilweise Beziehungen anzeigen"),
                      None, "showPartialRelationships:", checkable=True),
             ]),
        item("ID_RIBBON_BUTTON_BOUNDARY", ("Boundary", "Umrandung"),
             ("Draw a boundary around the selected topic and its subtopics.",
              "Zeichnet eine Umrandung um das ausgewählte Thema und seine Unterthemen."),
             "insertBoundary:", icon("boundary"), menu=[
                 item("ID_RIBBON_MENU_ITEM_BOUNDARY_RECTANGLE", ("Rectangle", "Rechteck"), None, "setBoundaryShape:", ico("boundary_rectangle"), tag=0, checkable=True),
                 item("ID_RIBBON_MENU_ITEM_BOUNDARY_ROUNDED", ("Rounded Rectangle", "Abgerundetes Rechteck"), None, "setBoundaryShape:", ico("boundary_rounded"), tag=1, checkable=True),
                 item("ID_RIBBON_MENU_ITEM_BOUNDARY_CLOUD", ("Cloud", "Wolke"), None, "setBoundaryShape:", ico("boundary_cloud"), tag=2, checkable=True),
                 item("ID_RIBBON_MENU_ITEM_BOUNDARY_WAVE", ("Wave", "Welle"), None, "setBoundaryShape:", ico("boundary_wave"), tag=3, checkable=True),
             ], **CHECK_MARKS),
        item("ID_RIBBON_BUTTON_SUMMARY", ("Summary", "Zusammenfassung"),
             ("Summarise the selected sibling topics with a bracket and a summary topic.",
              "Fasst die ausgewählten Geschwisterthemen mit einer Klammer und einem Zusammenfassungsthema zusammen."),
             "insertSummary:", icon("summary")),
    ]),
    group("ID_RIBBON_GROUP_MARKERS", ("Markers", "Marker"), [
        item("ID_RIBBON_BUTTON_ICON_MARKERS", ("Icons", "Symbole"),
             ("Add an icon marker to the selected topics.", "Fügt den ausgewählten Themen ein Symbol hinzu."),
             "", icon("iconmarkers"), type="DYNAMIC_MENU", menuAction="iconMarkers", menu=[
                 {"type": "GALLERY_POPUP", "identifier": "ID_RIBBON_GALLERY_ICON_MARKERS",
                  "galleryWidth": 320, "galleryHeight": 240, "galleryItemWidth": 24, "galleryItemHeight": 24,
                  "galleryPopup": []},
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_REMOVE_ICON_MARKERS", ("Remove All Icons", "Alle Symbole entfernen"), None, "removeIconMarkers:"),
                 item("ID_RIBBON_MENU_ITEM_ORGANIZE_MARKERS", ("Organize Markers…", "Marker verwalten…"), None, "organizeMarkers:", icon("managemarkers")),
             ]),
        item("ID_RIBBON_BUTTON_TEXT_MARKERS", ("Tags", "Textmarker"),
             ("Add a text marker to the selected topics.", "Fügt den ausgewählten Themen einen Textmarker hinzu."),
             "", icon("textmarkers"), type="DYNAMIC_MENU", menuAction="textMarkers", menu=[
                 item("ID_RIBBON_MENU_ITEM_NO_TEXT_MARKERS", ("No Tags Defined", "Keine Textmarker definiert"), None, "", enabled=False),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_NEW_TEXT_MARKER", ("New Tag…", "Neuer Textmarker…"), None, "newTextMarker:", icon("newmarker")),
                 item("ID_RIBBON_MENU_ITEM_REMOVE_TEXT_MARKERS", ("Remove All Tags", "Alle Textmarker entfernen"), None, "removeTextMarkers:"),
             ], **CHECK_MARKS),
    ]),
    group("ID_RIBBON_GROUP_EDITING", ("Editing", "Bearbeiten"), [
        item("ID_RIBBON_BUTTON_FIND", ("Find", "Suchen"),
             ("Find text in the map.", "Sucht Text in der Map."),
             "find:", icon("find"), menu=[
                 item("ID_RIBBON_MENU_ITEM_FIND", ("Find…", "Suchen…"), None, "find:", icon("find")),
                 item("ID_RIBBON_MENU_ITEM_REPLACE", ("Replace…", "Ersetzen…"), None, "replace:", icon("replace")),
             ]),
        item("ID_RIBBON_BUTTON_SELECT", ("Select", "Auswählen"),
             ("Select topics by kind.", "Wählt Themen nach Art aus."),
             "", icon("select"), menu=[
                 item("ID_RIBBON_MENU_ITEM_SELECT_ALL", ("Select All", "Alles auswählen"), None, "selectAll:"),
             ]),
        item("ID_RIBBON_BUTTON_SORT", ("Sort", "Sortieren"),
             ("Sort the subtopics of the selected topic.", "Sortiert die Unterthemen des ausgewählten Themas."),
             "", icon("sort"), menu=[
                 item("ID_RIBBON_MENU_ITEM_SORT_ASCENDING", ("Alphabetically A–Z", "Alphabetisch A–Z"), None, "sortTopics:", tag=0),
                 item("ID_RIBBON_MENU_ITEM_SORT_DESCENDING", ("Alphabetically Z–A", "Alphabetisch Z–A"), None, "sortTopics:", tag=1),
                 item("ID_RIBBON_MENU_ITEM_SORT_PRIORITY", ("By Priority", "Nach Priorität"), None, "sortTopics:", tag=2),
                 item("ID_RIBBON_MENU_ITEM_SORT_DUE_DATE", ("By Due Date", "Nach Fälligkeit"), None, "sortTopics:", tag=3),
             ]),
    ]),
])

# --- Insert -------------------------------------------------------------------

sticky_colours = [("yellow", "Yellow", "Gelb"), ("orange", "Orange", "Orange"), ("pink", "Pink", "Rosa"),
                  ("purple", "Purple", "Lila"), ("blue", "Blue", "Blau"), ("cyan", "Cyan", "Türkis"),
                  ("green", "Green", "Grün"), ("grey", "Grey", "Grau"), ("white", "White", "Weiß")]

insert = page("ID_RIBBON_PAGE_INSERT", ("Insert", "Einfügen"), [
    group("ID_RIBBON_GROUP_TOPIC_ELEMENTS", ("Topic Elements", "Themenelemente"), [
        item("ID_RIBBON_BUTTON_LINK", ("Link", "Link"),
             ("Add a link to a web page, a file or another topic.", "Fügt einen Link auf eine Webseite, eine Datei oder ein anderes Thema hinzu."),
             "insertLink:", icon("link"), menu=[
                 item("ID_RIBBON_MENU_ITEM_LINK_WEB", ("Link to Web Page…", "Link zu Webseite…"), None, "insertLink:", tag=0, representedObject="web"),
                 item("ID_RIBBON_MENU_ITEM_LINK_FILE", ("Link to File…", "Link zu Datei…"), None, "insertLink:", tag=1, representedObject="file"),
                 item("ID_RIBBON_MENU_ITEM_LINK_TOPIC", ("Link to Topic…", "Link zu Thema…"), None, "insertLink:", tag=2, representedObject="topic"),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_REMOVE_LINK", ("Remove Link", "Link entfernen"), None, "removeLink:", icon("removelink")),
             ]),
        item("ID_RIBBON_BUTTON_ATTACH_FILES", ("Attachments", "Anhänge"),
             ("Attach files to the selected topic.", "Hängt Dateien an das ausgewählte Thema an."),
             "attachFiles:", icon("attachfiles")),
        item("ID_RIBBON_BUTTON_NOTES", ("Notes", "Notizen"),
             ("Add or edit the notes of the selected topic.", "Fügt Notizen zum ausgewählten Thema hinzu oder bearbeitet sie."),
             "editNotes:", icon("notes")),
        item("ID_RIBBON_BUTTON_IMAGE", ("Image", "Bild"),
             ("Insert an image into the selected topic.", "Fügt ein Bild in das ausgewählte Thema ein."),
             "insertImage:", icon("image"), menu=[
                 item("ID_RIBBON_MENU_ITEM_INSERT_IMAGE", ("Image from File…", "Bild aus Datei…"), None, "insertImage:", icon("image")),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_COMPRESS_IMAGES", ("Compress Image", "Bild komprimieren"), None, "compressImages:", icon("compressimage"), tag=0),
                 item("ID_RIBBON_MENU_ITEM_COMPRESS_ALL_IMAGES", ("Compress All Images", "Alle Bilder komprimieren"), None, "compressImages:", tag=1),
                 item("ID_RIBBON_MENU_ITEM_IMAGE_CONVERT_TO_STANDARD", ("Show as Standard Image", "Als Standardbild anzeigen"), None, "convertImage:", tag=0),
                 item("ID_RIBBON_MENU_ITEM_IMAGE_CONVERT_TO_THUMBNAIL", ("Show as Thumbnail", "Als Miniatur anzeigen"), None, "convertImage:", tag=1),
                 item("ID_RIBBON_MENU_ITEM_TOPIC_RESET_IMAGE_SIZE", ("Reset Image Size", "Bildgröße zurücksetzen"), None, "resetImageSize:"),
                 item("ID_RIBBON_MENU_ITEM_TOPIC_SAVE_IMAGE_VALUE", ("Save Image As…", "Bild speichern unter…"), None, "saveImage:"),
             ]),
        item("ID_RIBBON_BUTTON_TAGS", ("Insert Tags", "Textmarker einfügen"),
             ("Tag the selected topics.", "Versieht die ausgewählten Themen mit Textmarkern."),
             "insertTags:", icon("insert_tags_")),
    ]),
    group("ID_RIBBON_GROUP_MAP_PARTS", ("Map Parts", "Mapbausteine"), [
        item("ID_RIBBON_BUTTON_MAP_PARTS", ("Map Parts", "Mapbausteine"),
             ("Show the library of reusable map parts.", "Zeigt die Bibliothek wiederverwendbarer Mapbausteine."),
             "showMapParts:", icon("mapparts"), checkable=True),
        item("ID_RIBBON_BUTTON_SMART_SHAPES", ("Smart Shapes", "Intelligente Formen"),
             ("Insert a shape that arranges the topics placed on it.", "Fügt eine Form ein, die die darauf abgelegten Themen anordnet."),
             "", icon("smartshapes"), menu=[
                 item("ID_RIBBON_MENU_ITEM_SMART_SHAPE_MATRIX", ("Matrix", "Matrix"), None, "insertSmartShape:", tag=0),
                 item("ID_RIBBON_MENU_ITEM_SMART_SHAPE_FUNNEL", ("Funnel", "Trichter"), None, "insertSmartShape:", tag=1),
                 item("ID_RIBBON_MENU_ITEM_SMART_SHAPE_SWIMLANES", ("Swim Lanes", "Schwimmbahnen"), None, "insertSmartShape:", tag=2),
             ]),
        item("ID_RIBBON_BUTTON_TEXT_BOX", ("Text Box", "Textfeld"),
             ("Add a free text box to the map.", "Fügt der Map ein freies Textfeld hinzu."),
             "insertTextBox:", icon("textbox")),
        item("ID_RIBBON_BUTTON_STICKY_NOTE", ("Sticky Note", "Haftnotiz"),
             ("Add a sticky note in the chosen colour.", "Fügt eine Haftnotiz in der gewählten Farbe hinzu."),
             "insertStickyNote:", icon("stickynote"), menu=[
                 {"type": "GALLERY_POPUP", "identifier": "ID_STICKY_NOTE_COLOR_GALLERY",
                  "galleryWidth": 102, "galleryHeight": 102, "galleryItemWidth": 32, "galleryItemHeight": 32,
                  "hideScrollBar": True,
                  "galleryPopup": [{
                      "type": "GALLERY_GROUP", "count": len(sticky_colours), "tag": 20, "width": 24, "height": 24,
                      "menu": [item(f"ID_STICKY_NOTE_COLOR_{name.upper()}", (en, de), None, "setStickyNoteColor:",
                                    image=None, tag=i, sid=f"IDS_STICKY_NOTE_COLOR_{name.upper()}") | {"image": f"stickynote_{name}"}
                               for i, (name, en, de) in enumerate(sticky_colours)],
                  }]},
             ]),
        item("ID_RIBBON_BUTTON_INSERT_MAP", ("Insert Map", "Map einfügen"),
             ("Insert another map as a branch.", "Fügt eine andere Map als Zweig ein."),
             "insertMap:", icon("insertmap")),
        item("ID_RIBBON_BUTTON_FORMULAS", ("Formulas", "Formeln"),
             ("Calculate topic values with formulas.", "Berechnet Themenwerte mit Formeln."),
             "editFormulas:", icon("formulas")),
    ]),
    group("ID_RIBBON_GROUP_TOPIC_INFORMATION", ("Topic Information", "Themeninformationen"), [
        item("ID_RIBBON_BUTTON_CUSTOM_PROPERTIES", ("Properties", "Eigenschaften"),
             ("Edit the custom properties of the selected topic.", "Bearbeitet die benutzerdefinierten Eigenschaften des ausgewählten Themas."),
             "editCustomProperties:", icon("customprops")),
        item("ID_RIBBON_BUTTON_INDEX", ("Index", "Index"),
             ("Show the index of all topics.", "Zeigt das Verzeichnis aller Themen."),
             "showIndex:", icon("index")),
        item("ID_RIBBON_BUTTON_NUMBERING", ("Numbering", "Nummerierung"),
             ("Number the subtopics of the selected topic.", "Nummeriert die Unterthemen des ausgewählten Themas."),
             "numberTopics:", icon("numbering"), type="DYNAMIC_QMENU", menuAction="numberingStyles", menu=[
                 item("ID_RIBBON_MENU_ITEM_NUMBERING_NONE", ("None", "Ohne"), None, "setNumbering:", tag=0),
                 item("ID_RIBBON_MENU_ITEM_NUMBERING_DECIMAL", ("1, 2, 3", "1, 2, 3"), None, "setNumbering:", tag=1),
                 item("ID_RIBBON_MENU_ITEM_NUMBERING_OUTLINE", ("1.1, 1.2, 1.3", "1.1, 1.2, 1.3"), None, "setNumbering:", tag=2),
                 item("ID_RIBBON_MENU_ITEM_NUMBERING_ROMAN", ("I, II, III", "I, II, III"), None, "setNumbering:", tag=3),
                 item("ID_RIBBON_MENU_ITEM_NUMBERING_LETTERS", ("A, B, C", "A, B, C"), None, "setNumbering:", tag=4),
             ]),
        item("ID_RIBBON_BUTTON_BRANCH", ("Branch", "Zweig"),
             ("Work on the branch of the selected topic.", "Bearbeitet den Zweig des ausgewählten Themas."),
             "", icon("branch"), menu=[
                 item("ID_RIBBON_MENU_ITEM_SELECT_BRANCH", ("Select Branch", "Zweig auswählen"), None, "selectBranch:"),
                 item("ID_RIBBON_MENU_ITEM_COLLAPSE_BRANCH", ("Collapse Branch", "Zweig ausblenden"), None, "collapseBranch:", icon("rollup")),
                 item("ID_RIBBON_MENU_ITEM_EXPAND_BRANCH", ("Expand Branch", "Zweig einblenden"), None, "expandBranch:", icon("expandall")),
                 item("ID_RIBBON_MENU_ITEM_SEND_BRANCH_TO_MAP", ("Send Branch to New Map", "Zweig in neue Map senden"), None, "sendBranchToMap:"),
             ]),
    ]),
])

# --- Design -------------------------------------------------------------------

def font_entry(ident, en, de, tip_en, tip_de, action, tag=0):
    """One part of the font control, keyed by its identifier in "controls"."""
    return {
        "title": text(string_id(ident), en, de),
        "toolTip": text(string_id(ident) + "_TIP", tip_en, tip_de),
        "action": action,
        "tag": tag,
    }


font_controls = {
    "ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY": font_entry("ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY", "Font", "Schriftart",
                                                      "Choose the font of the selected topics.", "Wählt die Schriftart der ausgewählten Themen.", "setFontFamily:"),
    "ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE": font_entry("ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE", "Font Size", "Schriftgrad",
                                                    "Choose the font size of the selected topics.", "Wählt den Schriftgrad der ausgewählten Themen.", "setFontSize:"),
    "ID_RIBBON_FONT_CTRL_BTN_INCREASE": font_entry("ID_RIBBON_FONT_CTRL_BTN_INCREASE", "Grow Font", "Schrift vergrößern",
                                                   "Make the text larger.", "Vergrößert den Text.", "growFont:"),
    "ID_RIBBON_FONT_CTRL_BTN_DECREASE": font_entry("ID_RIBBON_FONT_CTRL_BTN_DECREASE", "Shrink Font", "Schrift verkleinern",
                                                   "Make the text smaller.", "Verkleinert den Text.", "shrinkFont:"),
    "ID_RIBBON_FONT_CTRL_BTN_BOLD": font_entry("ID_RIBBON_FONT_CTRL_BTN_BOLD", "Bold", "Fett",
                                               "Make the text bold.", "Formatiert den Text fett.", "toggleBold:"),
    "ID_RIBBON_FONT_CTRL_BTN_ITALIC": font_entry("ID_RIBBON_FONT_CTRL_BTN_ITALIC", "Italic", "Kursiv",
                                                 "Make the text italic.", "Formatiert den Text kursiv.", "toggleItalic:"),
    "ID_RIBBON_FONT_CTRL_BTN_UNDERLINE": font_entry("ID_RIBBON_FONT_CTRL_BTN_UNDERLINE", "Underline", "Unterstrichen",
                                                    "Underline the text.", "Unterstreicht den Text.", "toggleUnderline:"),
    "ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH": font_entry("ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH", "Strikethrough", "Durchgestrichen",
                                                        "Draw a line through the text.", "Streicht den Text durch.", "toggleStrikethrough:"),
    "ID_RIBBON_FONT_CTRL_BTN_COLOR": font_entry("ID_RIBBON_FONT_CTRL_BTN_COLOR", "Font Colour", "Schriftfarbe",
                                                "Change the colour of the text.", "Ändert die Farbe des Textes.", "setTextColor:"),
    "ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT": font_entry("ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT", "Clear Formatting", "Formatierung löschen",
                                                       "Remove all text formatting.", "Entfernt die gesamte Textformatierung.", "clearFormatting:"),
    "ID_RIBBON_FONT_MENU_ALIGNMENT": font_entry("ID_RIBBON_FONT_MENU_ALIGNMENT", "Alignment", "Ausrichtung",
                                                "Align the text of the selected topics.", "Richtet den Text der ausgewählten Themen aus.", "") | {
        "menu": {
            "ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT": font_entry("ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT", "Align Left", "Linksbündig",
                                                             "Align the text to the left.", "Richtet den Text links aus.", "alignText:", 0),
            "ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER": font_entry("ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER", "Center", "Zentriert",
                                                               "Center the text.", "Zentriert den Text.", "alignText:", 1),
            "ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT": font_entry("ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT", "Align Right", "Rechtsbündig",
                                                              "Align the text to the right.", "Richtet den Text rechts aus.", "alignText:", 2),
        },
    },
}

topic_styles = [("Rectangle", "Rechteck"), ("Rounded Rectangle", "Abgerundetes Rechteck"), ("Capsule", "Kapsel"),
                ("Ellipse", "Ellipse"), ("Hexagon", "Sechseck"), ("Diamond", "Raute"), ("Octagon", "Achteck"),
                ("Parallelogram", "Parallelogramm"), ("Cloud", "Wolke"), ("Line", "Linie")]

topic_shapes = [("rectangle", "Rectangle", "Rechteck"), ("rounded", "Rounded Rectangle", "Abgerundetes Rechteck"),
                ("capsule", "Capsule", "Kapsel"), ("ellipse", "Ellipse", "Ellipse"), ("hexagon", "Hexagon", "Sechseck"),
                ("diamond", "Diamond", "Raute"), ("octagon", "Octagon", "Achteck"), ("underline", "Line", "Linie")]

map_themes = [("Classic", "Klassisch"), ("Meadow", "Wiese"), ("Sunset", "Abendrot"), ("Lavender", "Lavendel"),
              ("Coral", "Koralle"), ("Graphite", "Graphit"), ("Lagoon", "Lagune"), ("Sunshine", "Sonnenschein")]

design = page("ID_RIBBON_PAGE_DESIGN", ("Design", "Entwurf"), [
    group("ID_RIBBON_GROUP_DESIGN", ("Map Style", "Map-Stil"), [
        {"type": "GALLERY", "identifier": "ID_RIBBON_GALLERY_MAP_STYLE",
         "width": 64, "height": 48, "galleryItemWidth": 64, "galleryItemHeight": 48, "checkable": True,
         "GalleryItems": [
             {"type": "GALLERY_GROUP", "action": "applyMapStyle:"},
             SEPARATOR,
             item("ID_RIBBON_MENU_ITEM_SAVE_MAP_STYLE", ("Save Current Style…", "Aktuellen Stil speichern…"), None, "saveMapStyle:"),
             item("ID_RIBBON_MENU_ITEM_IMPORT_MAP_STYLE", ("Import Style…", "Stil importieren…"), None, "importMapStyle:"),
             item("ID_RIBBON_MENU_ITEM_RESET_MAP_STYLE", ("Reset to Default Style", "Auf Standardstil zurücksetzen"), None, "resetMapStyle:"),
         ]},
        item("ID_RIBBON_GALLERY_THEMES", ("Themes", "Designs"),
             ("Apply a colour theme to the map.", "Wendet ein Farbdesign auf die Map an."),
             "", icon("themes"), type="DYNAMIC_MENU", menuAction="mapThemes", menu=[
                 {"type": "GALLERY_POPUP", "identifier": "ID_RIBBON_GALLERY_THEMES_POPUP",
                  "galleryWidth": 240, "galleryHeight": 120, "galleryItemWidth": 56, "galleryItemHeight": 40,
                  "checkable": True,
                  "galleryPopup": [{
                      "type": "GALLERY_GROUP_MAP", "count": len(map_themes), "tag": 30, "width": 48, "height": 32,
                      "image": "mapthemes", "caption": text("IDS_GALLERY_MAP_THEMES", "Colour Themes", "Farbdesigns"),
                      "menu": [{"title": text(f"IDS_MAP_THEME_{en.upper()}", en, de),
                                "toolTip": text(f"IDS_MAP_THEME_{en.upper()}", en, de),
                                "action": "applyMapTheme:", "tag": i}
                               for i, (en, de) in enumerate(map_themes)],
                  }]},
             ]),
    ]),
    group("ID_RIBBON_GROUP_FONT", ("Font", "Schriftart"), [
        {"type": "CONTROL", "identifier": "ID_RIBBON_FONT_ITEM",
         "title": text("IDS_RIBBON_FONT_GROUP", "Font", "Schrift"),
         "toolTip": text("IDS_RIBBON_FONT_GROUP_TIP", "Change the font, size, style and colour of the text.",
                         "Ändert Schriftart, Schriftgrad, Schriftschnitt und Farbe des Textes."),
         **icon("font"), "controls": font_controls},
    ]),
    group("ID_RIBBON_GROUP_TOPIC_FORMAT", ("Topic Format", "Themenformat"), [
        {"type": "GALLERY", "identifier": "ID_RIBBON_GALLERY_TOPIC_STYLES",
         "width": 32, "height": 32, "galleryItemWidth": 32, "galleryItemHeight": 32, "checkable": True,
         "GalleryItems": [
             {"type": "GALLERY_GROUP_MAP", "count": len(topic_styles), "image": "topicstyles", "action": "applyTopicStyle:",
              "menu": [{"toolTip": text(f"IDS_TOPIC_STYLE_{i}", en, de), "tag": i}
                       for i, (en, de) in enumerate(topic_styles)]},
             SEPARATOR,
             item("ID_RIBBON_MENU_ITEM_RESET_TOPIC_STYLE", ("Reset Topic Format", "Themenformat zurücksetzen"), None, "resetTopicStyle:"),
         ]},
        item("ID_RIBBON_BUTTON_SHAPES", ("Shape", "Form"),
             ("Change the shape of the selected topics.", "Ändert die Form der ausgewählten Themen."),
             "", icon("shapes"), menu=[
                 {"type": "GALLERY_POPUP", "identifier": "ID_RIBBON_GALLERY_TOPIC_SHAPES",
                  "galleryWidth": 200, "galleryHeight": 110, "galleryItemWidth": 40, "galleryItemHeight": 40,
                  "checkable": True,
                  "galleryPopup": [{
                      "type": "GALLERY_GROUP", "imageType": "ico", "count": len(topic_shapes), "tag": 40,
                      "width": 32, "height": 32, "caption": text("IDS_GALLERY_TOPIC_SHAPES", "Topic Shapes", "Themenformen"),
                      "menu": [{"image": f"shape_{name}", "title": text(f"IDS_TOPIC_SHAPE_{name.upper()}", en, de),
                                "toolTip": text(f"IDS_TOPIC_SHAPE_{name.upper()}", en, de),
                                "action": "setTopicShape:", "tag": i}
                               for i, (name, en, de) in enumerate(topic_shapes)],
                  }]},
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_DEFAULT_SHAPE", ("Default Shape", "Standardform"), None, "resetTopicShape:"),
             ]),
        item("ID_RIBBON_BUTTON_FILL_COLOR", ("Fill", "Füllung"),
             ("Fill the selected topics with a colour.", "Füllt die ausgewählten Themen mit einer Farbe."),
             "setFillColor:", icon("fillcolor")),
        item("ID_RIBBON_BUTTON_LINE_COLOR", ("Line", "Linie"),
             ("Change the line colour of the selected topics.", "Ändert die Linienfarbe der ausgewählten Themen."),
             "setLineColor:", icon("linecolor")),
    ]),
    group("ID_RIBBON_GROUP_LAYOUT", ("Topic Layout", "Themenlayout"), [
        item("ID_RIBBON_BUTTON_TOPIC_LAYOUT", ("Layout", "Layout"), None, "topicLayout:", icon("layout")),
    ]),
    group("ID_RIBBON_GROUP_MAP_LAYOUT", ("Layout", "Layout"), [
        item("ID_RIBBON_BUTTON_GROWTH_DIRECTION", ("Growth Direction", "Wachstumsrichtung"),
             ("Choose where subtopics grow.", "Legt fest, in welche Richtung Unterthemen wachsen."),
             "", icon("growth"), menu=[
                 item("ID_RIBBON_MENU_ITEM_GROWTH_BALANCED", ("Balanced", "Ausgeglichen"), None, "setGrowthDirection:", tag=0, checkable=True),
                 item("ID_RIBBON_MENU_ITEM_GROWTH_RIGHT", ("Right", "Rechts"), None, "setGrowthDirection:", tag=1, checkable=True),
                 item("ID_RIBBON_MENU_ITEM_GROWTH_LEFT", ("Left", "Links"), None, "setGrowthDirection:", tag=2, checkable=True),
                 item("ID_RIBBON_MENU_ITEM_GROWTH_DOWN", ("Down", "Nach unten"), None, "setGrowthDirection:", tag=3, checkable=True),
                 item("ID_RIBBON_MENU_ITEM_GROWTH_UP", ("Up", "Nach oben"), None, "setGrowthDirection:", tag=4, checkable=True),
             ], **CHECK_MARKS),
        item("ID_RIBBON_BUTTON_BALANCE_MAP", ("Balance Map", "Map ausgleichen"),
             ("Spread the main topics evenly around the central topic.", "Verteilt die Hauptthemen gleichmäßig um das zentrale Thema."),
             "balanceMap:", icon("balance")),
        column_break(),
        item("ID_RIBBON_BUTTON_CENTER_MAP", ("Center Map", "Map zentrieren"),
             ("Scroll the central topic into the middle of the window.", "Rollt das zentrale Thema in die Fenstermitte."),
             "centerMap:", icon("centermap")),
    ]),
])

# --- Task ---------------------------------------------------------------------

task = page("ID_RIBBON_PAGE_TASK", ("Task", "Aufgabe"), [
    group("ID_RIBBON_GROUP_TASK_INFO", ("Task Information", "Aufgabeninformationen"), [
        item("ID_INSERT_TASK_INFORMATION", ("Task Info", "Aufgabeninfo"),
             ("Show the task information of the selected topic.", "Zeigt die Aufgabeninformationen des ausgewählten Themas."),
             "showTaskInfo:", icon("taskinfo"), checkable=True),
        item("ID_RIBBON_BUTTON_DEFAULT_TASK_INFO", ("Defaults", "Standardwerte"),
             ("Set the task information that new topics receive.", "Legt die Aufgabeninformationen für neue Themen fest."),
             "defaultTaskInfo:", icon("defaulttaskinfo")),
        item("ID_RIBBON_BUTTON_RESOURCE", ("Resources", "Ressourcen"),
             ("Assign resources to the selected tasks.", "Weist den ausgewählten Aufgaben Ressourcen zu."),
             "", icon("resource"), menuWidth=240, menu=[
                 heading("IDS_RESOURCES_SOURCE", "Resources From", "Ressourcen aus"),
                 item("ID_RESOURCE_GALLERY_MAP", ("This Map", "Diese Map"), None, "setResourceSource:", tag=0),
                 item("ID_RESOURCE_GALLERY_PELLORY", ("Resource Pool", "Ressourcenpool"), None, "setResourceSource:", tag=1),
                 SEPARATOR,
                 item("ID_RESOURCES_LIST", ("Resources", "Ressourcen"), None, "assignResource:"),
                 SEPARATOR,
                 item("ID_RIBBON_MANAGE_RESOURCES", ("Manage Resources…", "Ressourcen verwalten…"), None, "manageResources:"),
             ]),
        item("ID_RIBBON_BUTTON_MILESTONE", ("Milestone", "Meilenstein"),
             ("Mark the selected task as a milestone.", "Kennzeichnet die ausgewählte Aufgabe als Meilenstein."),
             "toggleMilestone:", icon("milestone"), checkable=True),
        item("ID_RIBBON_BUTTON_DECISION", ("Decision", "Entscheidung"),
             ("Weigh the subtopics of the selected topic as options.", "Bewertet die Unterthemen des ausgewählten Themas als Optionen."),
             "insertDecision:", icon("decision")),
        item("ID_RIBBON_BUTTON_DATE_TIME", ("Date & Time", "Datum & Uhrzeit"), None, "insertDateTime:", icon("datetime")),
        item("ID_RIBBON_BUTTON_ALERT", ("Alert", "Erinnerung"), None, "setAlert:", icon("alert")),
    ]),
    group("ID_RIBBON_GROUP_TASK_MARKERS", ("Priority & Progress", "Priorität & Fortschritt"), [
        item("ID_RIBBON_GROUP_ITEM_PRIORITY", ("Priority", "Priorität"),
             ("Set the priority of the selected tasks.", "Legt die Priorität der ausgewählten Aufgaben fest."),
             "", icon("priority"), type="DYNAMIC_MENU", menuAction="taskPriorities", menu=[
                 item("ID_RIBBON_MENU_ITEM_NO_PRIORITIES", ("No Priorities Defined", "Keine Prioritäten definiert"), None, "", enabled=False),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_REMOVE_PRIORITY", ("Remove Priority", "Priorität entfernen"), None, "removePriority:"),
             ], **CHECK_MARKS),
        item("ID_RIBBON_GROUP_ITEM_PROGRESS", ("Progress", "Fortschritt"),
             ("Set how far the selected tasks are done.", "Legt fest, wie weit die ausgewählten Aufgaben erledigt sind."),
             "", icon("progress"), type="DYNAMIC_MENU", menuAction="taskProgress", menu=[
                 item("ID_RIBBON_MENU_ITEM_NO_PROGRESS", ("No Progress Markers Defined", "Keine Fortschrittsmarker definiert"), None, "", enabled=False),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_REMOVE_PROGRESS", ("Remove Progress", "Fortschritt entfernen"), None, "removeProgress:"),
             ], **CHECK_MARKS),
    ]),
    group("ID_RIBBON_GROUP_RESOURCE_MARKERS", ("Resource Markers", "Ressourcenmarker"), [
        item("ID_MAPMARKERS_NEW_RESOURCE_MARKER", ("New Resource", "Neue Ressource"),
             ("Define a new resource marker.", "Definiert einen neuen Ressourcenmarker."),
             "newResourceMarker:", icon("newmarker")),
        item("ID_MAPMARKERS_MODIFY_RESOURCE_MARKER", ("Edit Resource", "Ressource bearbeiten"),
             ("Rename or change the selected resource marker.", "Benennt den ausgewählten Ressourcenmarker um oder ändert ihn."),
             "modifyResourceMarker:", icon("modifymarker")),
    ]),
])

# --- View ---------------------------------------------------------------------

view = page("ID_RIBBON_PAGE_VIEW", ("View", "Ansicht"), [
    group("ID_RIBBON_GROUP_VIEWS", ("Views", "Ansichten"), [
        item("ID_RIBBON_BUTTON_MAP_VIEW", ("Map", "Map"),
             ("Show the map as a diagram.", "Zeigt die Map als Diagramm."),
             "showMapView:", icon("mapview"), checkable=True),
        item("ID_RIBBON_BUTTON_OUTLINE_VIEW", ("Outline", "Gliederung"),
             ("Show the map as an outline.", "Zeigt die Map als Gliederung."),
             "showOutlineView:", icon("outlineview"), checkable=True),
        item("ID_RIBBON_BUTTON_ICON_VIEW", ("Icon View", "Symbolansicht"),
             ("Group the topics by their icon markers.", "Gruppiert die Themen nach ihren Symbolen."),
             "showIconView:", icon("iconview"), type="DYNAMIC_MENU", menuAction="iconViewGroups", menu=[
                 item("ID_RIBBON_MENU_ITEM_ICON_VIEW_ALL", ("All Icon Groups", "Alle Symbolgruppen"), None, "showIconView:", tag=0),
                 SEPARATOR,
                 dynamic_start("ID_RIBBON_BUTTON_ICON_VIEW"),
                 dynamic_end("ID_RIBBON_BUTTON_ICON_VIEW"),
             ]),
        item("ID_RIBBON_BUTTON_TAG_VIEW", ("Tag View", "Textmarkeransicht"),
             ("Group the topics by their tags.", "Gruppiert die Themen nach ihren Textmarkern."),
             "showTagView:", icon("tagview"), type="DYNAMIC_MENU", menuAction="tagViewGroups", menu=[
                 item("ID_RIBBON_MENU_ITEM_TAG_VIEW_ALL", ("All Tag Groups", "Alle Textmarkergruppen"), None, "showTagView:", tag=0),
                 SEPARATOR,
                 dynamic_start("ID_RIBBON_BUTTON_TAG_VIEW"),
                 dynamic_end("ID_RIBBON_BUTTON_TAG_VIEW"),
             ]),
        item("ID_RIBBON_BUTTON_TIME_VIEW", ("Time View", "Zeitansicht"),
             ("Arrange the tasks on a time line.", "Ordnet die Aufgaben auf einer Zeitachse an."),
             "showTimeView:", icon("timeview"), checkable=True),
    ]),
    group("ID_RIBBON_GROUP_DETAIL", ("Detail", "Detail"), [
        item("ID_RIBBON_BUTTON_DETAIL_LEVEL", ("Level of Detail", "Detailebene"),
             ("Show the map down to the chosen level.", "Zeigt die Map bis zur gewählten Ebene."),
             "", icon("detaillevel"), menu=[
                 item(f"ID_RIBBON_MENU_ITEM_DETAIL_LEVEL_{n}", (f"Show Level {n}", f"Ebene {n} anzeigen"), None, "showDetailLevel:",
                      tag=n, representedObject=n) for n in range(1, 6)
             ] + [
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_DETAIL_LEVEL_ALL", ("Show All Levels", "Alle Ebenen anzeigen"), None, "showDetailLevel:",
                      tag=0, representedObject=0),
             ]),
        item("ID_RIBBON_BUTTON_SHOW_HIDE", ("Show/Hide", "Ein-/Ausblenden"),
             ("Choose which map elements are shown.", "Legt fest, welche Elemente der Map angezeigt werden."),
             "", icon("showhide"), menu=[
                 item("ID_RIBBON_MENU_ITEM_SHOW_NOTES", ("Notes Indicators", "Notizsymbole"), None, "toggleShowElement:", tag=0, stateMenuItem=1),
                 item("ID_RIBBON_MENU_ITEM_SHOW_RELATIONSHIPS", ("Relationships", "Beziehungen"), None, "toggleShowElement:", tag=1, stateMenuItem=1),
                 item("ID_RIBBON_MENU_ITEM_SHOW_BOUNDARIES", ("Boundaries", "Umrandungen"), None, "toggleShowElement:", tag=2, stateMenuItem=1),
                 item("ID_RIBBON_MENU_ITEM_SHOW_TASK_INFO", ("Task Information", "Aufgabeninformationen"), None, "toggleShowElement:", tag=3, stateMenuItem=0),
                 item("ID_VIEW_SHOW_TOPIC_QUENTRIL_ICONS", ("Topic Status Icons", "Statussymbole der Themen"), None, "toggleShowElement:", tag=4, stateMenuItem=0),
                 SEPARATOR,
                 item("ID_VIEW_MAP_OVERVIEW", ("Map Overview", "Map-Übersicht"), None, "toggleMapOverview:", icon("overview"), checkable=True),
             ], **CHECK_MARKS),
        item("ID_RIBBON_BUTTON_ROLL_UP", ("Collapse", "Ausblenden"),
             ("Collapse or expand the subtopics.", "Blendet die Unterthemen aus oder ein."),
             "", icon("rollup"), menu=[
                 item("ID_RIBBON_MENU_ITEM_COLLAPSE_ALL", ("Collapse All", "Alle ausblenden"), None, "collapseAll:", icon("rollup")),
                 item("ID_RIBBON_MENU_ITEM_EXPAND_ALL", ("Expand All", "Alle einblenden"), None, "expandAll:", icon("expandall")),
             ]),
        item("ID_RIBBON_BUTTON_FOCUS_ON_TOPIC", ("Leave Focus", "Fokus verlassen"),
             ("Show only the selected topic and its branch.", "Zeigt nur das ausgewählte Thema und seinen Zweig."),
             "focusOnTopic:", icon("focus"), checkable=True,
             titleUnchecked=("Focus on Topic", "Auf Thema fokussieren")),
    ]),
    group("ID_RIBBON_GROUP_FILTER", ("Filter", "Filter"), [
        item("ID_RIBBON_GROUP_ITEM_FILTER", ("Filter", "Filter"),
             ("Show only the topics that match a filter.", "Zeigt nur die Themen, die einem Filter entsprechen."),
             "", icon("filter"), type="DYNAMIC_MENU", menuAction="filterMenu", menu=[
                 item("ID_RIBBON_MENU_ITEM_FILTER_BY_MARKERS", ("Filter by Markers…", "Nach Markern filtern…"), None, "filterByMarkers:"),
                 SEPARATOR,
                 dynamic_start("ID_RIBBON_GROUP_ITEM_FILTER"),
                 dynamic_end("ID_RIBBON_GROUP_ITEM_FILTER"),
             ]),
        item("ID_RIBBON_BUTTON_REMOVE_FILTER", ("Remove Filter", "Filter entfernen"),
             ("Show all topics again.", "Zeigt wieder alle Themen."),
             "removeFilter:", icon("removefilter")),
    ]),
    group("ID_RIBBON_GROUP_ZOOM", ("Zoom", "Zoom"), [
        item("ID_RIBBON_GROUP_ITEM_ZOOM", ("Zoom", "Zoom"),
             ("Choose the zoom factor.", "Wählt den Zoomfaktor."),
             "", icon("zoom100"), menu=[
                 item(f"ID_RIBBON_MENU_ITEM_ZOOM_{p}", (f"{p} %", f"{p} %"), None, "setZoom:", tag=p, representedObject=p)
                 for p in (50, 75, 100, 150, 200)
             ]),
        item("ID_RIBBON_BUTTON_ZOOM_IN", ("Zoom In", "Vergrößern"), None, "zoomIn:", icon("zoomin")),
        item("ID_RIBBON_BUTTON_ZOOM_OUT", ("Zoom Out", "Verkleinern"), None, "zoomOut:", icon("zoomout")),
        item("ID_RIBBON_BUTTON_ZOOM_FIT", ("Fit Map", "Map einpassen"),
             ("Zoom so that the whole map fits the window.", "Zoomt so, dass die ganze Map ins Fenster passt."),
             "zoomToFit:", icon("zoomfit")),
    ]),
    group("ID_RIBBON_GROUP_WINDOW", ("Window", "Fenster"), [
        item("ID_RIBBON_BUTTON_FULL_SCREEN", ("Exit Full Screen", "Vollbild beenden"),
             ("Show the map on the whole screen.", "Zeigt die Map auf dem ganzen Bildschirm."),
             "toggleFullScreen:", icon("fullscreen"), checkable=True,
             titleUnchecked=("Full Screen", "Vollbild")),
        item("ID_RIBBON_BUTTON_CAPTURE_QUEUE", ("Capture Queue", "Erfassungsliste"),
             ("Show the ideas captured for later.", "Zeigt die für später erfassten Ideen."),
             "showCaptureQueue:", icon("capturequeue"), checkable=True),
        item("ID_RIBBON_SHOW_TALMORE", ("More", "Mehr"),
             ("Show further panes.", "Zeigt weitere Bereiche."),
             "showMorePanes:", icon("talmore"), menu=[
                 item("ID_RIBBON_MENU_ITEM_SHOW_TALMORE_PANE", ("Side Pane", "Seitenbereich"), None, "showMorePanes:"),
             ]),
    ]),
])

# --- Review -------------------------------------------------------------------

review = page("ID_RIBBON_PAGE_REVIEW", ("Review", "Überprüfen"), [
    group("ID_RIBBON_GROUP_PROOFING", ("Proofing", "Dokumentprüfung"), [
        item("ID_RIBBON_BUTTON_SPELLING", ("Spelling", "Rechtschreibung"),
             ("Check the spelling of the map.", "Prüft die Rechtschreibung der Map."),
             "checkSpelling:", icon("spelling")),
        item("ID_RIBBON_BUTTON_AUTO_CALC", ("Auto Calculate", "Automatisch berechnen"),
             ("Recalculate topic values whenever they change.", "Berechnet Themenwerte bei jeder Änderung neu."),
             "toggleAutoCalculate:", icon("autocalc"), checkable=True),
    ]),
    group("ID_RIBBON_GROUP_COLLABORATION", ("Collaboration", "Zusammenarbeit"), [
        item("IDR_POPUP_COEDIT", ("Co-Edit", "Gemeinsam bearbeiten"),
             ("Edit the map together with others.", "Bearbeitet die Map gemeinsam mit anderen."),
             "", icon("coedit"), menu=[
                 item("ID_RIBBON_MENU_ITEM_COEDIT_START", ("Start Co-Editing", "Gemeinsame Bearbeitung starten"), None, "startCoEditing:"),
                 item("ID_RIBBON_MENU_ITEM_COEDIT_INVITE", ("Invite…", "Einladen…"), None, "inviteCoEditors:"),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_COEDIT_STOP", ("Stop Co-Editing", "Gemeinsame Bearbeitung beenden"), None, "stopCoEditing:"),
             ]),
        item("ID_BRISKMARK", ("Quick Mark", "Schnellmarkierung"),
             ("Mark topics for review with one click.", "Markiert Themen mit einem Klick zur Überprüfung."),
             "briskMark:", icon("briskmark"), checkable=True),
    ]),
    group("ID_RIBBON_GROUP_OPTIONS", ("Options", "Optionen"), [
        item("ID_CUSTOMIZE_RIBBON", ("Customize Ribbon", "Menüband anpassen"),
             ("Add, remove and rearrange the commands of the ribbon.", "Fügt Befehle des Menübands hinzu, entfernt sie oder ordnet sie neu an."),
             "customizeRibbon:", icon("customize")),
    ]),
])

# --- Share --------------------------------------------------------------------

share = page("ID_RIBBON_PAGE_SHARE", ("Share", "Teilen"), [
    group("ID_RIBBON_GROUP_EXPORT", ("Export", "Exportieren"), [
        item("ID_RIBBON_BUTTON_EXPORT", ("Export", "Exportieren"),
             ("Save the map in another format.", "Speichert die Map in einem anderen Format."),
             "", icon("export"), menu=[
                 item("ID_RIBBON_MENU_ITEM_EXPORT_PDF", ("PDF Document…", "PDF-Dokument…"), None, "exportMap:", icon("exportpdf"), tag=0, representedObject="pdf"),
                 item("ID_RIBBON_MENU_ITEM_EXPORT_WORD", ("Word Document…", "Word-Dokument…"), None, "exportMap:", icon("exportword"), tag=1, representedObject="docx"),
                 item("ID_RIBBON_MENU_ITEM_EXPORT_IMAGE", ("Image", "Bild"), None, None, icon("exportimage"), tag=2, menu=[
                     item("ID_RIBBON_MENU_ITEM_EXPORT_PNG", ("PNG Image…", "PNG-Bild…"), None, "exportMap:", tag=20, representedObject="png"),
                     item("ID_RIBBON_MENU_ITEM_EXPORT_JPEG", ("JPEG Image…", "JPEG-Bild…"), None, "exportMap:", tag=21, representedObject="jpeg"),
                     LINE,
                     item("ID_RIBBON_MENU_ITEM_EXPORT_SVG", ("SVG Drawing…", "SVG-Zeichnung…"), None, "exportMap:", tag=22, representedObject="svg"),
                 ]),
                 item("ID_RIBBON_MENU_ITEM_EXPORT_OUTLINE", ("Outline Text…", "Gliederungstext…"), None, "exportMap:", tag=3, representedObject="txt"),
             ]),
        item("ID_RIBBON_BUTTON_PRINT", ("Print", "Drucken"),
             ("Print the map.", "Druckt die Map."),
             "print:", icon("print"), menu=[
                 item("ID_RIBBON_MENU_ITEM_PRINT", ("Print…", "Drucken…"), None, "print:", icon("print")),
                 item("ID_RIBBON_MENU_ITEM_PRINT_PREVIEW", ("Print Preview", "Druckvorschau"), None, "printPreview:", icon("printpreview")),
                 item("ID_RIBBON_MENU_ITEM_PAGE_SETUP", ("Page Setup…", "Seite einrichten…"), None, "pageSetup:"),
             ]),
    ]),
    group("ID_RIBBON_GROUP_PUBLISH", ("Publish", "Veröffentlichen"), [
        item("ID_RIBBON_PUBLISH_MENU", ("Publish", "Veröffentlichen"),
             ("Publish the map on the web.", "Veröffentlicht die Map im Web."),
             "", icon("publish"), menu=[
                 item("ID_PUBLISH_NEW", ("Publish New Map…", "Neue Map veröffentlichen…"), None, "publishNew:", icon("publishnew")),
                 item("ID_RIBBON_MENU_ITEM_PUBLISH_UPDATE", ("Update Published Map", "Veröffentlichte Map aktualisieren"), None, "publishUpdate:"),
                 SEPARATOR,
                 item("ID_RIBBON_MENU_ITEM_PUBLISH_SIGN_IN", ("Sign In…", "Anmelden…"), None, "publishSignIn:", icon("signin")),
                 item("ID_RIBBON_MENU_ITEM_PUBLISH_SIGN_OUT", ("Sign Out", "Abmelden"), None, "publishSignOut:"),
             ]),
        item("ID_RIBBON_SHARE_MENU", ("Share", "Teilen"),
             ("Share the map with others.", "Teilt die Map mit anderen."),
             "", icon("share"), type="DYNAMIC_MENU", menuAction="shareMenu", menu=[
                 item("ID_SHARE", ("Share Map…", "Map teilen…"), None, "shareMap:", icon("share")),
                 SEPARATOR,
                 dynamic_start("ID_RIBBON_SHARE_MENU"),
                 dynamic_end("ID_RIBBON_SHARE_MENU"),
             ]),
        item("ID_RIBBON_BUTTON_EMAIL", ("Email", "E-Mail"),
             ("Send the map as an email attachment.", "Sendet die Map als E-Mail-Anhang."),
             "sendByEmail:", icon("email")),
    ]),
])

# --- Contextual pages -----------------------------------------------------------

def title_buttons():
    return [
        {"controls": [
            item("ID_RIBBON_INDEX_VIEW_SHOW_TITLE", ("Show Titles", "Titel anzeigen"),
                 ("Show the group titles.", "Zeigt die Gruppentitel."), "indexViewShowTitles:", icon("showtitle"),
                 type="SMALL_BUTTON", checkable=True),
            item("ID_RIBBON_INDEX_VIEW_HIDE_TITLE", ("Hide Titles", "Titel ausblenden"),
                 ("Hide the group titles.", "Blendet die Gruppentitel aus."), "indexViewHideTitles:", icon("hidetitle"),
                 type="SMALL_BUTTON", checkable=True),
        ]},
        {"controls": [
            item("ID_RIBBON_INDEX_VIEW_SHOW_TOPIC_FORMATTING", ("Show Formatting", "Formatierung anzeigen"),
                 ("Show the topics with their map formatting.", "Zeigt die Themen mit ihrer Formatierung aus der Map."),
                 "indexViewShowFormatting:", icon("showformat"), type="SMALL_BUTTON", checkable=True),
            item("ID_RIBBON_INDEX_VIEW_HIDE_TOPIC_FORMATTING", ("Plain Topics", "Schlichte Themen"),
                 ("Show the topics without formatting.", "Zeigt die Themen ohne Formatierung."),
                 "indexViewHideFormatting:", icon("hideformat"), type="SMALL_BUTTON", checkable=True),
        ]},
    ]


def topic_buttons():
    return {"controls": [
        item("ID_RIBBON_INDEX_VIEW_MARK_DONE", ("Mark Done", "Als erledigt markieren"),
             ("Mark the selected tasks as done.", "Markiert die ausgewählten Aufgaben als erledigt."),
             "indexViewMarkDone:", icon("markdone"), type="SMALL_BUTTON"),
        item("ID_RIBBON_INDEX_VIEW_SORT", ("Sort", "Sortieren"),
             ("Sort the topics of each group.", "Sortiert die Themen jeder Gruppe."),
             "indexViewSort:", icon("indexsort"), type="SMALL_BUTTON"),
    ]}


def back_to_map(page_id):
    return group(page_id + "_CLOSE_GROUP", ("Close", "Schließen"), [
        item("ID_RIBBON_INDEX_VIEW_MAP_VIEW", ("Back to Map", "Zurück zur Map"),
             ("Close this view and show the map.", "Schließt diese Ansicht und zeigt die Map."),
             "showMapView:", icon("backtomap")),
    ])


def combo(identifier, tip, action, menu_action, entries):
    return {"identifier": identifier, "toolTip": text(string_id(identifier) + "_TIP", *tip), "action": action,
            "type": "DYNAMIC_MENU", "menuAction": menu_action, "menu": entries}


icon_view = page("ID_RIBBON_ICON_VIEW", ("Icon View", "Symbolansicht"), [
    group("ID_RIBBON_ICON_VIEW_GROUP", ("Icons", "Symbole"), [
        {"caption": text("IDS_ICON_VIEW_SHOW_CAPTION", "Show:", "Anzeigen:"), "controls": [
            combo("ID_RIBBON_ICON_VIEW_CMB_ICONS", ("Choose the icon group to show.", "Wählt die anzuzeigende Symbolgruppe."),
                  "iconViewSelectGroup:", "iconViewGroups", [
                      item("ID_RIBBON_ICON_VIEW_ALL_ICONS", ("All Icons", "Alle Symbole"), None, "iconViewSelectGroup:", tag=0),
                  ]),
        ]},
    ] + title_buttons() + [topic_buttons()]),
    back_to_map("ID_RIBBON_ICON_VIEW"),
], contextualTitle=text("IDS_RIBBON_ICON_VIEW_CONTEXT", "Icon View Tools", "Symbolansicht-Tools"), hidden=True)

tag_view = page("ID_RIBBON_TAG_VIEW", ("Tag View", "Textmarkeransicht"), [
    group("ID_RIBBON_TAG_VIEW_GROUP", ("Tags", "Textmarker"), [
        {"caption": text("IDS_TAG_VIEW_SHOW_CAPTION", "Tag group:", "Textmarkergruppe:"), "controls": [
            combo("ID_RIBBON_TAG_VIEW_CMB_TAGS", ("Choose the tag group to show.", "Wählt die anzuzeigende Textmarkergruppe."),
                  "tagViewSelectGroup:", "tagViewGroups", [
                      item("ID_RIBBON_TAG_VIEW_ALL_TAGS", ("All Tags", "Alle Textmarker"), None, "tagViewSelectGroup:", tag=0),
                  ]),
            item("ID_RIBBON_TAG_VIEW_MORE_OPTIONS", ("More Options…", "Weitere Optionen…"),
                 ("Choose which tags and topics the view shows.", "Legt fest, welche Textmarker und Themen die Ansicht zeigt."),
                 "tagViewOptions:", icon("moreoptions"), type="SMALL_BUTTON"),
        ]},
    ] + title_buttons() + [topic_buttons()]),
    back_to_map("ID_RIBBON_TAG_VIEW"),
], contextualTitle=text("IDS_RIBBON_TAG_VIEW_CONTEXT", "Tag View Tools", "Textmarkeransicht-Tools"), hidden=True)

time_scales = [("Days", "Tage"), ("Weeks", "Wochen"), ("Months", "Monate"), ("Quarters", "Quartale"), ("Years", "Jahre")]

time_view = page("ID_RIBBON_TIME_VIEW", ("Time View", "Zeitansicht"), [
    group("ID_RIBBON_TIME_VIEW_GROUP", ("Time Line", "Zeitachse"), [
        {"caption": text("IDS_TIME_VIEW_SCALE_CAPTION", "Scale:", "Maßstab:"), "controls": [
            combo("ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO", ("Choose the unit of the time line.", "Wählt die Einheit der Zeitachse."),
                  "timeViewSetScale:", "timeViewScales", [
                      item(f"ID_RIBBON_TIME_VIEW_SCALE_{en.upper()}", (en, de), None, "timeViewSetScale:", tag=i)
                      for i, (en, de) in enumerate(time_scales)
                  ]),
        ]},
        {"controls": [
            item("ID_RIBBON_TIME_VIEW_TOPICS_ON_START", ("By Start Date", "Nach Startdatum"),
                 ("Place the tasks at their start dates.", "Ordnet die Aufgaben bei ihrem Startdatum an."),
                 "timeViewByStartDate:", icon("topicsonstart"), type="SMALL_BUTTON", checkable=True),
            item("ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE", ("By Due Date", "Nach Fälligkeit"),
                 ("Place the tasks at their due dates.", "Ordnet die Aufgaben bei ihrer Fälligkeit an."),
                 "timeViewByDueDate:", icon("topicsondue"), type="SMALL_BUTTON", checkable=True),
        ]},
    ] + title_buttons()),
    back_to_map("ID_RIBBON_TIME_VIEW"),
], contextualTitle=text("IDS_RIBBON_TIME_VIEW_CONTEXT", "Time View Tools", "Zeitansicht-Tools"), hidden=True)

PAGES = [
    ("QtitanRibbonHomeConfig", home),
    ("QtitanRibbonInsertConfig", insert),
    ("QtitanRibbonDesignConfig", design),
    ("QtitanRibbonTaskConfig", task),
    ("QtitanRibbonViewConfig", view),
    ("QtitanRibbonReviewConfig", review),
    ("QtitanRibbonShareConfig", share),
    ("QtitanRibbonContextIconViewConfig", icon_view),
    ("QtitanRibbonContextTagViewConfig", tag_view),
    ("QtitanRibbonContextTimeViewConfig", time_view),
]

# --- Root -----------------------------------------------------------------------

root = {
    "Pages": [name for name, _ in PAGES],
    "menuItemHeight": 22,
    "CustomizeItems": [{
        "identifier": "ID_CUSTOMIZE_RIBBON",
        # The dialog shows this title as it stands.
        "title": "Customize Ribbon",
        "ChooseCommandsFrom": [
            {"identifier": "ID_CUSTOMIZE_RIBBON_MAIN_TABS",
             "title": text("IDS_CUSTOMIZE_RIBBON_MAIN_TABS", "Main Tabs", "Hauptregisterkarten")},
            {"identifier": "ID_CUSTOMIZE_RIBBON_ALL_COMMANDS",
             "title": text("IDS_CUSTOMIZE_RIBBON_ALL_COMMANDS", "All Commands", "Alle Befehle")},
            {"identifier": "ID_CUSTOMIZE_RIBBON_COMMANDS_NOT_IN_RIBBON",
             "title": text("IDS_CUSTOMIZE_RIBBON_COMMANDS_NOT_IN_RIBBON", "Commands Not in the Ribbon", "Nicht im Menüband enthaltene Befehle"),
             "commands": [
                 "ID_RIBBON_MENU_ITEM_PASTE_AS_TEXT",
                 "ID_RIBBON_MENU_ITEM_PASTE_AS_TOPICS",
                 "ID_RIBBON_MENU_ITEM_TOPIC_BEFORE",
                 "ID_RIBBON_MENU_ITEM_PARENT_TOPIC",
                 "ID_RIBBON_MENU_ITEM_REPLACE",
                 "ID_RIBBON_MENU_ITEM_COMPRESS_IMAGES",
                 "ID_RIBBON_MENU_ITEM_COMPRESS_ALL_IMAGES",
                 "ID_RIBBON_MENU_ITEM_IMAGE_CONVERT_TO_STANDARD",
                 "ID_RIBBON_MENU_ITEM_IMAGE_CONVERT_TO_THUMBNAIL",
                 "ID_RIBBON_MENU_ITEM_TOPIC_RESET_IMAGE_SIZE",
                 "ID_RIBBON_MENU_ITEM_TOPIC_SAVE_IMAGE_VALUE",
                 "ID_RIBBON_MENU_ITEM_SEND_BRANCH_TO_MAP",
                 "ID_RIBBON_MENU_ITEM_PRINT_PREVIEW",
                 "ID_RIBBON_MENU_ITEM_PAGE_SETUP",
             ]},
        ],
    }],
}

# Strings the framework's code asks for by id (customise dialog, map styles, account button).
for sid, en, de in [
    ("Customize Ribbon", "Customize Ribbon", "Menüband anpassen"),
    ("IDS_CURRENT_THEME", "Current Style", "Aktueller Stil"),
    ("IDS_CURRENT_THEME_GROUP", "This Map", "Diese Map"),
    ("IDS_CUSTOM_RIBBON_CHOOSE_COMMANDS_FROM", "Choose commands from:", "Befehle auswählen:"),
    ("IDS_CUSTOM_RIBBON_CUSTOMIZE_RIBBON", "Customize the Ribbon:", "Menüband anpassen:"),
    ("IDS_CUSTOM_RIBBON_CUSTOMIZATION", "Customizations:", "Anpassungen:"),
    ("IDS_CUSTOM_RIBBON_ADD_BUTTON", "Add >>", "Hinzufügen >>"),
    ("IDS_CUSTOM_RIBBON_REMOVE_BUTTON", "<< Remove", "<< Entfernen"),
    ("IDS_CUSTOM_RIBBON_NEW_TAB_BUTTON", "New Tab", "Neue Registerkarte"),
    ("IDS_CUSTOM_RIBBON_NEW_GROUP_BUTTON", "New Group", "Neue Gruppe"),
    ("IDS_CUSTOM_RIBBON_RENAME_BUTTON", "Rename…", "Umbenennen…"),
    ("IDS_CUSTOM_RIBBON_RESET_BUTTON", "Reset", "Zurücksetzen"),
    ("IDS_CANCEL_BUTTON", "Cancel", "Abbrechen"),
    ("IDS_NEW_CUSTOM_TAB", "New Tab (Custom)", "Neue Registerkarte (Benutzerdefiniert)"),
    ("IDS_NEW_CUSTOM_GROUP", "New Group (Custom)", "Neue Gruppe (Benutzerdefiniert)"),
    ("IDS_BCGBARRES_RIBBON_CUSTOMIZE_ADD_CONTROL_ERROR",
     "Commands can only be added to custom groups. Select a tab and click New Group to make one.",
     "Befehle können nur benutzerdefinierten Gruppen hinzugefügt werden. Wählen Sie eine Registerkarte und klicken Sie auf „Neue Gruppe“, um eine anzulegen."),
    ("ID_RIBBON_ACCOUNT_INFO", "Your account, its settings and signing out.", "Ihr Konto, seine Einstellungen und Abmelden."),
    ("ID_RIBBON_ACCOUNT_INFO_TITLE", "Account", "Konto"),
]:
    text(sid, en, de)


# --- Sample host data ---------------------------------------------------------------
# What a host answers to the ribbon's blocks, for the sample host and for tests:
# the arrays of menuBlock by menuAction, the map styles and the account of
# validateToolbarItemBlock, the task resources of resourcesDataBlock. Paths are
# relative to resources/sample; the host makes them absolute.

SAMPLE = pathlib.Path(__file__).resolve().parent.parent / "sample"


def marker_group(name, tag, action, markers):
    return {"groupName": name, "tag": tag, "action": action,
            "groupItems": [{"iconPath": f"markers/{icon}.png", "markerId": marker_id, "markerName": title, "state": 0}
                           for marker_id, icon, title in markers]}


def read_map_styles():
    styles = []
    for line in (pathlib.Path(__file__).resolve().parent / "mapstyles.list").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, back, main, stroke = line.split()
            styles.append((name, back, main, stroke))
    return styles


MAP_STYLE_GROUPS = [("Standard", ["Classic", "Meadow", "Sunset", "Lavender"]),
                    ("Professional", ["Graphite", "Lagoon", "Coral"]),
                    ("Playful", ["Sunshine", "Night"])]

sample_host_data = {
    "menus": {
        "iconMarkers": [
            {"galleryItemWidth": 20},
            {"galleryItemHeight": 20},
            marker_group("Flags", 300, "setIconMarker:", [
                (k, f"flag_{c}", f"{c.capitalize()} Flag") for k, c in
                enumerate(["red", "yellow", "green", "blue", "black"], start=1)]),
            marker_group("Faces", 301, "setIconMarker:", [
                (k, f"face_{f}", f.capitalize()) for k, f in
                enumerate(["smile", "laughing", "plain", "sad", "angry", "surprise"], start=1)]),
            marker_group("Signs", 302, "setIconMarker:", [
                (k, f"sign_{s}", s.capitalize()) for k, s in
                enumerate(["checked", "important", "question", "warning", "information", "remove"], start=1)]),
            marker_group("Arrows", 303, "setIconMarker:", [
                (k, f"arrow_{d}", d.capitalize()) for k, d in enumerate(["up", "down", "left", "right"], start=1)]),
        ],
        "textMarkers": [
            {"identifier": f"ID_TEXT_MARKER_{k}", "title": title, "action": "setTextMarker:", "tag": k, "stateMenuItem": 0}
            for k, title in enumerate(["Idea", "Question", "Decision", "Follow-up"], start=1)
        ],
        "taskPriorities": [marker_group("Priority", 100, "setPriority:", [
            (k, f"priority{k}", f"Priority {k}") for k in range(1, 6)])],
        "taskProgress": [marker_group("Progress", 200, "setProgress:", [
            (2 * k, f"progress{25 * k}", f"{25 * k}% Done") for k in range(5)])],
        "iconViewGroups": [
            {"identifier": f"ID_ICON_VIEW_GROUP_{k}", "title": name, "action": "iconViewSelectGroup:", "tag": k}
            for k, name in enumerate(["All Icons", "Flags", "Faces", "Signs", "Arrows"])],
        "tagViewGroups": [
            {"identifier": f"ID_TAG_VIEW_GROUP_{k}", "title": name, "action": "tagViewSelectGroup:", "tag": k}
            for k, name in enumerate(["All Tags", "Idea", "Question", "Decision", "Follow-up"])],
        "timeViewScales": [
            {"identifier": f"ID_TIME_VIEW_SCALE_{k}", "title": name, "action": "timeViewSetScale:", "tag": k}
            for k, name in enumerate(["Days", "Weeks", "Months", "Quarters", "Years"])],
        "filterMenu": [
            {"identifier": "ID_FILTER_SAVED_1", "title": "Open Tasks", "action": "applySavedFilter:", "tag": 1},
            {"identifier": "ID_FILTER_SAVED_2", "title": "High Priority", "action": "applySavedFilter:", "tag": 2},
        ],
        "shareMenu": [
            {"identifier": "ID_SHARE_TARGET_1", "title": "Team Folder", "action": "shareTo:", "tag": 1,
             "representedObject": "team"},
            {"identifier": "ID_SHARE_TARGET_2", "title": "Copy Link", "action": "shareTo:", "tag": 2,
             "representedObject": "link"},
        ],
    },
    "mapStyle": {
        "identifier": "ID_RIBBON_GALLERY_MAP_STYLE",
        "groupNames": [group for group, _ in MAP_STYLE_GROUPS],
        "groupPaths": [[f"mapstyles/{name}.mapstyle" for name in names] for _, names in MAP_STYLE_GROUPS],
        "groupImages": [[f"mapstyles/{name}.png" for name in names] for _, names in MAP_STYLE_GROUPS],
    },
    "account": {
        "identifier": "ID_RIBBON_BUTTON_ACCOUNT",
        "name": "Alex Example",
        "initials": "",
        "menu": [
            {"title": "Account Settings…", "action": "showAccount:", "identifier": "ID_ACCOUNT_SETTINGS", "tag": 1, "enabled": True},
            {"title": "Sign Out", "action": "signOut:", "identifier": "ID_ACCOUNT_SIGN_OUT", "tag": 2, "enabled": True},
        ],
    },
    "resources": {
        "0": {"menuItemTitleKey": "Resources of This Map", "menuItemsKey": ["Anna", "Ben", "Chloé"]},
        "1": {"menuItemTitleKey": "Resource Pool", "menuItemsKey": ["Anna", "Ben", "Chloé", "David", "Emil"]},
    },
}


# --- Writing ----------------------------------------------------------------------

def write_plist(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    data = plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=True)
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def strings_literal(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def write_strings(language, index):
    lines = ["/* RibbonDeck: titles and tool tips of the ribbon, by string id.",
             "   Generated by resources/tools/make-bundle.py; edit the texts there. */", ""]
    for sid in sorted(STRINGS):
        lines.append(f"{strings_literal(sid)} = {strings_literal(STRINGS[sid][index])};")
    path = RESOURCES / f"{language}.lproj" / "Localizable.strings"
    path.parent.mkdir(parents=True, exist_ok=True)
    data = ("\n".join(lines) + "\n").encode("utf-8")
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def main():
    write_plist(ROOT / "Info.plist", {
        "CFBundleIdentifier": BUNDLE_ID,
        "CFBundleName": "RibbonDeck",
        "CFBundlePackageType": "FMWK",
        "CFBundleShortVersionString": "2.0.0",
        "CFBundleDevelopmentRegion": "en",
        "CFBundleLocalizations": ["en", "de"],
    })
    write_plist(RESOURCES / "QtitanRibbonToolbarConfig.plist", root)
    for name, description in PAGES:
        write_plist(RESOURCES / f"{name}.plist", description)
    write_strings("en", 0)
    write_strings("de", 1)
    write_plist(SAMPLE / "host-data.plist", sample_host_data)
    for name, back, main, stroke in read_map_styles():
        style = (f'<?xml version="1.0" encoding="UTF-8"?>\n'
                 f'<mapstyle name="{name}" background="{back}" topic="{main}" line="{stroke}"/>\n').encode()
        path = SAMPLE / "mapstyles" / f"{name}.mapstyle"
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.exists() or path.read_bytes() != style:
            path.write_bytes(style)
    print(f"make-bundle: {len(PAGES)} pages and {len(STRINGS)} strings written to {ROOT}")


if __name__ == "__main__":
    main()
