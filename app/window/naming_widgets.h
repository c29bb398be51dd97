#pragma once

// Pieces shared by the naming editor, its dialog and the recording page's
// naming summary: labels, the dark naming style sheet and the chip texts.

#include <QString>
#include <nlohmann/json.hpp>

class QLabel;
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

}  // namespace tovask::materials
