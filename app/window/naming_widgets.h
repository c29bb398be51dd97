#pragma once

// Pieces shared by the naming editor, its dialog and the recording page's
// naming summary: labels, the dark naming style sheet and the chip texts.

#include <QString>
#include <nlohmann/json.hpp>

class QLabel;
class QScrollArea;
class QWidget;

namespace tovask::materials {

// A parentless word-wrapped plain-text label whose "namingRole" property
// ("helper" or "heading") picks its look in the naming style sheet.
QLabel* namingRoleLabel(const QString& text, const QString& role);

// The naming widgets' dark rules followed by the application style sheet.
QString namingStyleSheet();

// "组合" for "session", "手动" for "project" and "text", "自动" otherwise.
QString namingTagKind(const QString& field);

// "文字：" and the text for a "text" tag, the field's label for any other.
QString namingTagChipLabel(const nlohmann::json& tag);
// "<label> · <kind>"; a "text" tag's label is "文字：" and its text. Throws the
// JSON library's errors for a tag without a textual "field".
QString namingTagChipText(const nlohmann::json& tag);

// A JSON text as a QString; throws the JSON library's type error otherwise.
QString jsonToQString(const nlohmann::json& value);

// On the next turn of the event loop, scrolls the nearest enclosing scroll
// area so that the widget is visible (dropped when the widget is gone first).
void scrollIntoView(QWidget* widget);

// On the next turn, shows the stretch of the page from `first` down to `last`
// (siblings or cousins in one scroll area) without cutting anything above it:
// nothing moves when it already shows; the page goes to its top when the
// stretch shows from there; otherwise `first` goes to the top edge.
void revealFromTop(QWidget* first, QWidget* last);

// On the next turn, scrolls the widget into view, but only so far that the
// focused control stays whole in view (12 px from the edge, or as near as it
// already was): a message shown beside it never takes it out of sight.
void revealBesideFocus(QWidget* widget);

// From now on, every control inside the area that the keyboard moves the focus
// to (Tab and Shift+Tab, also wrapping round from outside the area, or a
// shortcut) is scrolled whole into view at once.
void keepFocusInView(QScrollArea* area);

}  // namespace tovask::materials
