/*
 * Field stacks a caption row (caption plus required marker), an editor host, a helper label and a
 * status row (icon plus message) in one vertical layout. Each setter stores its value, then calls
 * the sync helpers that derive text, visibility and colours from the stored state, so the widgets
 * never hold state of their own. The editor is adopted through adoptWidget and handed back through
 * releaseAdoptedWidget, and its accessible name is driven from the label only while the editor
 * arrived with no name of its own and nobody else has renamed it since.
 */
#include "kit/layout/field.h"

#include <QBoxLayout>
#include <QMetaType>

#include "kit/core/font_icon.h"
#include "kit/textfields/label.h"

namespace fluent::layout {

namespace {

// Builds a one-rule style sheet from the colour's 0–255 channels; QColor(200, 0, 0, 128) gives
// "color: rgba(200, 0, 0, 128);".
QString colorStyle(const QColor& c) {
    return QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

textfields::Label* makeLabel(const QString& name, Typography::FontRole role, QWidget* parent) {
    auto* label = new textfields::Label(parent);
    label->setObjectName(name);
    label->setFluentTypography(role);
    return label;
}

}  // namespace

Field::Field(QWidget* parent) : QWidget(parent, Qt::WindowFlags()) {
    // Registering the enum under its full name lets it travel through QVariant and queued
    // connections of validationStateChanged.
    qRegisterMetaType<Field::ValidationState>("fluent::layout::Field::ValidationState");
    setObjectName(QStringLiteral("fluentField"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    const int spacing = spacingTokens().spacing8;

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);

    m_captionRow = new QWidget(this);
    m_captionRow->setObjectName(QStringLiteral("fluentFieldCaptionRow"));
    m_captionLayout = new QHBoxLayout(m_captionRow);
    m_captionLayout->setContentsMargins(0, 0, 0, 0);
    m_captionLayout->setSpacing(spacing);
    m_caption = makeLabel(QStringLiteral("fluentFieldCaption"), Typography::FontRole::Body, m_captionRow);
    m_caption->setTextColorRole(1);
    m_caption->setWordWrap(true);
    m_caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_captionLayout->addWidget(m_caption, 0, Qt::AlignBaseline);
    m_requiredMarker = makeLabel(QStringLiteral("fluentFieldRequired"), Typography::FontRole::Body, m_captionRow);
    m_requiredMarker->setText(QStringLiteral("*"));
    m_requiredMarker->hide();
    m_captionLayout->addWidget(m_requiredMarker, 0, Qt::AlignBaseline);
    m_captionLayout->addStretch(1);
    m_layout->addWidget(m_captionRow);

    m_editorHost = new QWidget(this);
    m_editorHost->setObjectName(QStringLiteral("fluentFieldEditorHost"));
    m_editorHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_editorLayout = new QVBoxLayout(m_editorHost);
    m_editorLayout->setContentsMargins(0, 0, 0, 0);
    m_editorLayout->setSpacing(0);
    m_layout->addWidget(m_editorHost);

    m_helper = makeLabel(QStringLiteral("fluentFieldHelper"), Typography::FontRole::Caption, this);
    m_helper->setTextColorRole(2);
    m_helper->setWordWrap(true);
    m_helper->hide();
    m_layout->addWidget(m_helper);

    m_statusRow = new QWidget(this);
    m_statusRow->setObjectName(QStringLiteral("fluentFieldStatusRow"));
    m_statusRow->hide();
    m_statusLayout = new QHBoxLayout(m_statusRow);
    m_statusLayout->setContentsMargins(0, 0, 0, 0);
    m_statusLayout->setSpacing(spacing);
    m_statusIcon = new FontIcon(m_statusRow);
    m_statusIcon->setObjectName(QStringLiteral("fluentFieldStatusIcon"));
    m_statusIcon->setIconSize(12);
    m_statusIcon->setFixedSize(16, 16);
    m_statusIcon->hide();
    m_statusLayout->addWidget(m_statusIcon, 0, Qt::AlignTop);
    m_status = makeLabel(QStringLiteral("fluentFieldStatus"), Typography::FontRole::Caption, m_statusRow);
    m_status->setWordWrap(true);
    m_statusLayout->addWidget(m_status, 1, Qt::AlignTop);
    m_layout->addWidget(m_statusRow);

    // Runs every sync once so the initial empty texts hide the caption row, helper and status row
    // before the field is first shown.
    syncCaption();
    syncHelperAndStatus();
    syncAccessibility();
}

Field::~Field() {
    // Hands the editor back, with its own accessible name restored, while the host and layout it
    // sits in still exist.
    releaseEditor(OwnedRelease::KeepAsChild);
}

void Field::setLabelText(const QString& text) {
    if (text == m_labelText) return;
    m_labelText = text;
    syncCaption();
    syncAccessibility();
    emit labelTextChanged(m_labelText);
}

void Field::setRequired(bool required) {
    if (required == m_required) return;
    m_required = required;
    syncCaption();
    syncAccessibility();
    emit requiredChanged(m_required);
}

void Field::setHelperText(const QString& text) {
    if (text == m_helperText) return;
    m_helperText = text;
    syncHelperAndStatus();
    syncAccessibility();
    emit helperTextChanged(m_helperText);
}

void Field::setValidationMessage(const QString& text) {
    if (text == m_validationMessage) return;
    m_validationMessage = text;
    syncHelperAndStatus();
    syncAccessibility();
    emit validationMessageChanged(m_validationMessage);
}

void Field::setValidationState(ValidationState state) {
    if (state == m_validationState) return;
    m_validationState = state;
    // Only visuals change here: the accessible description is built from the texts alone, so the
    // state does not touch it.
    syncVisuals();
    emit validationStateChanged(state);
}

QString Field::glyphFor(ValidationState state) {
    switch (state) {
        case ValidationState::Error:
            return QString(QChar(0xEDAE));
        case ValidationState::Warning:
            return QString(QChar(0xEDB1));
        case ValidationState::Success:
            return QString(QChar(0xE65F));
        case ValidationState::None:
        default:
            // None and any out-of-range value give an empty glyph; syncVisuals hides the icon in
            // these cases anyway.
            return {};
    }
}

QColor Field::colorFor(ValidationState state) const {
    const ThemeColors& colors = themeColors();
    switch (state) {
        case ValidationState::Error:
            return colors.systemCritical;
        case ValidationState::Warning:
            return colors.systemCaution;
        case ValidationState::Success:
            return colors.systemSuccess;
        case ValidationState::None:
        default:
            // Unknown states fall back to the secondary text colour, the same as None.
            return colors.textSecondary;
    }
}

void Field::syncCaption() {
    const bool hasLabel = !m_labelText.isEmpty();
    m_caption->setText(m_labelText);
    m_caption->setVisible(hasLabel);
    // The asterisk only appears beside a caption; a required field with an empty label shows
    // nothing.
    m_requiredMarker->setVisible(m_required && hasLabel);
    m_captionRow->setVisible(hasLabel);
    syncVisuals();
}

void Field::syncHelperAndStatus() {
    m_helper->setText(m_helperText);
    m_helper->setVisible(!m_helperText.isEmpty());
    const bool hasMessage = !m_validationMessage.isEmpty();
    m_status->setText(m_validationMessage);
    m_status->setVisible(hasMessage);
    m_statusRow->setVisible(hasMessage);
    syncVisuals();
}

void Field::syncVisuals() {
    // The marker colour is reapplied on every sync so a theme change reaches it through
    // onThemeChanged.
    m_requiredMarker->setStyleSheet(colorStyle(themeColors().systemCritical));
    // The icon needs both a message and a real state; a message with state None shows as plain
    // secondary-coloured text.
    const bool showIcon = !m_validationMessage.isEmpty() && m_validationState != ValidationState::None;
    m_statusIcon->setGlyph(showIcon ? glyphFor(m_validationState) : QString());
    m_statusIcon->setVisible(showIcon);
    const QColor color = colorFor(m_validationState);
    m_statusIcon->setColor(color);
    m_status->setStyleSheet(colorStyle(color));
}

void Field::syncAccessibility() {
    setAccessibleName(m_labelText);
    QStringList description;
    if (!m_helperText.isEmpty()) description << m_helperText;
    if (!m_validationMessage.isEmpty()) description << m_validationMessage;
    // Helper and message are joined by a newline, e.g. "At least 8 characters\nToo short"; if both
    // are empty the description is empty.
    setAccessibleDescription(description.join(QLatin1Char('\n')));

    QWidget* editor = m_editor.widget.data();
    if (!editor || !m_managesName) return;
    // The field only renames the editor while its current name is still the one the field last
    // set; if other code has renamed it, the field stops managing the name for good and never
    // overwrites it.
    if (editor->accessibleName() == m_lastGivenName) {
        editor->setAccessibleName(m_labelText);
        m_lastGivenName = m_labelText;
    } else {
        forgetNames();
    }
}

void Field::forgetNames() {
    m_editorOwnName.clear();
    m_lastGivenName.clear();
    m_managesName = false;
}

bool Field::setEditor(QWidget* widget, WidgetOwnership ownership) {
    if (widget) {
        // Walks from the field up through its parents; adopting the field itself or an ancestor
        // would make a widget its own parent.
        for (const QWidget* w = this; w; w = w->parentWidget())
            if (w == widget) return false;
    }
    // Setting the current editor again changes nothing: null to null succeeds, the same widget
    // succeeds only with the same ownership, otherwise false.
    if (widget == m_editor.widget.data()) return !widget || ownership == m_editor.ownership;
    const WidgetOwnership before = editorOwnership();
    // The previous editor goes first, deleted if the field owned it, so its name and focus links
    // are undone before the new one is wired.
    releaseEditor(OwnedRelease::Delete);
    if (widget) {
        m_editorOwnName = widget->accessibleName();
        m_lastGivenName = m_editorOwnName;
        // The field takes over naming only when the editor had no accessible name; m_lastGivenName
        // starts as that empty name so the first syncAccessibility matches and applies the label.
        m_managesName = m_editorOwnName.isEmpty();
        // The callback clears the field's bookkeeping if the editor is destroyed elsewhere while
        // adopted.
        m_editor = adoptWidget(widget, ownership, this, [this](const QObject*) { onEditorDestroyed(); });
        widget->setParent(m_editorHost);
        m_editorLayout->addWidget(widget);
        widget->show();
        setFocusProxy(widget);
    } else {
        setFocusProxy(nullptr);
    }
    // A null widget clears the buddy, so a mnemonic on the caption stops moving focus.
    m_caption->setBuddy(widget);
    syncAccessibility();
    // A slot on editorChanged may delete the field; the guard stops the ownership signal from
    // being emitted on a dead object.
    QPointer<Field> alive(this);
    emit editorChanged(widget);
    if (alive && editorOwnership() != before) emit editorOwnershipChanged(editorOwnership());
    return true;
}

void Field::releaseEditor(OwnedRelease owned) {
    QWidget* editor = m_editor.widget.data();
    if (!editor) return;
    // The editor's original name is put back only if the field's name is still in place, so a name
    // set by other code survives release.
    if (m_managesName && editor->accessibleName() == m_lastGivenName) editor->setAccessibleName(m_editorOwnName);
    forgetNames();
    setFocusProxy(nullptr);
    m_caption->setBuddy(nullptr);
    m_editorLayout->removeWidget(editor);
    releaseAdoptedWidget(m_editor, owned);
}

void Field::onEditorDestroyed() {
    // The ownership is read before m_editor is reset, since after that editorOwnership() always
    // reports Borrowed.
    const bool hadOwnership = m_editor.ownership != WidgetOwnership::Borrowed;
    // Disconnecting first keeps the destroyed hook from firing again for the same widget.
    QObject::disconnect(m_editor.destroyedConnection);
    m_editor = AdoptedWidget{};
    forgetNames();
    setFocusProxy(nullptr);
    m_caption->setBuddy(nullptr);
    syncAccessibility();
    QPointer<Field> alive(this);
    emit editorChanged(nullptr);
    if (alive && hadOwnership) emit editorOwnershipChanged(WidgetOwnership::Borrowed);
}

void Field::onThemeChanged() {
    // The spacing token is reread for the three spaced layouts; the editor layout keeps its zero
    // spacing.
    const int spacing = spacingTokens().spacing8;
    m_layout->setSpacing(spacing);
    m_captionLayout->setSpacing(spacing);
    m_statusLayout->setSpacing(spacing);
    // Theme colours live in style sheets and the icon colour, so they are rebuilt here rather than
    // inherited.
    syncVisuals();
    update();
}

}  // namespace fluent::layout
