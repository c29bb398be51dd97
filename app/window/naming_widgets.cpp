/*
 * Provides the shared building blocks of the naming screens: a factory for role-tagged labels, the
 * combined dark style sheet, and the text of a tag chip. A chip's text is composed from
 * namingTagChipLabel(), which gives the field's label (or the custom text for a "text" tag), and
 * namingTagKind(), which sorts the field into combined, manual or automatic. Every function that
 * reads a tag goes through jsonToQString(), so a tag whose "field" is missing or not a string
 * makes these calls throw the JSON library's errors.
 */
#include "app/window/naming_widgets.h"

#include <QLabel>

#include "app/recording/naming/naming_config.h"
#include "app/window/application_theme.h"

namespace tovask::materials {

QLabel* namingRoleLabel(const QString& text, const QString& role) {
    // The label has no parent, so the caller must add it to a layout or parent it.
    auto* label = new QLabel(text);
    // The style sheet matches this property with the selector QLabel[namingRole="helper"].
    label->setProperty("namingRole", role);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The naming rules come first and the application style sheet is appended after them, so for rules
// of equal specificity the application's rules take precedence.
QString namingStyleSheet() {
    return QStringLiteral(
               "QWidget#namingEditor { background:#17171B; }\n"
               "QWidget { color:#F7F7F8; }\n"
               "QScrollArea#namingScroll, QWidget#namingScrollViewport { background:#17171B; border:none; }\n"
               "QLabel, QCheckBox, QDialogButtonBox { background:transparent; }\n"
               "QLabel[namingRole=\"helper\"] { color:#A9A9B2; }\n"
               "QLabel#selectedTagHelp { background:transparent; color:#A9A9B2; }\n"
               "QLabel#namingError, QLabel#namingProjectError { color:#FFABBC; }\n"
               "QFrame#namingPreview { background:#101013; border:1px solid #36363D; border-radius:10px; }\n"
               "QLabel#filenamePreview { background:#222228; border-radius:6px; padding:10px; "
               "font-family:\"MiSans\"; }\n"
               "QToolButton { color:#D9D9DE; background:transparent; border:none; padding:4px 0; }\n"
               "QToolButton:hover { color:#FFFFFF; }\n"
               "QWidget#namingFixedPanel { background:#1C1C21; border:1px solid #36363D; border-radius:8px; }\n"
               "QWidget#namingFixedPanel QLabel { border:none; background:transparent; }\n"
               "QScrollBar:vertical { background:#17171B; width:10px; margin:0; }\n"
               "QScrollBar::handle:vertical { background:#55555F; min-height:28px; border-radius:5px; }\n"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height:0; }\n"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background:none; }\n") +
           ui::applicationStyleSheet();
}

// Any field not listed here, including an unknown one, counts as automatic.
QString namingTagKind(const QString& field) {
    if (field == QLatin1String("session")) return QStringLiteral("组合");
    if (field == QLatin1String("project") || field == QLatin1String("text")) return QStringLiteral("手动");
    return QStringLiteral("自动");
}

QString namingTagChipLabel(const nlohmann::json& tag) {
    const QString field = jsonToQString(tag.at("field"));
    if (field == QLatin1String("text"))
        return QStringLiteral("文字：") + jsonToQString(tag.value("text", nlohmann::json("")));
    return QString::fromStdString(namingFieldLabel(field.toStdString()));
}

QString namingTagChipText(const nlohmann::json& tag) {
    // The field is read a second time to pick the kind, so both halves of the chip come from the
    // same "field" value.
    return namingTagChipLabel(tag) + QStringLiteral(" · ") + namingTagKind(jsonToQString(tag.at("field")));
}

QString jsonToQString(const nlohmann::json& value) {
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace tovask::materials
