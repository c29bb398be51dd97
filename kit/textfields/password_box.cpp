/*
 * Implements a masked password field on LineEdit with an optional header, a hold-to-peek eye
 * button and a screen-reader interface. Echo mode is Normal only in Visible mode, or in Peek mode
 * while m_revealed is set and canReveal() holds. Every state change runs setRevealed or endPeek,
 * then applyEchoMode and updateRevealButton, to bring the mask and button in line. A peek ends on
 * button release, on the pointer leaving the button, on focus loss, on a context menu, or when the
 * box becomes empty, disabled or read-only. Copy and cut are refused outside Visible mode, and the
 * accessible value stays masked during a peek.
 */
#include "kit/textfields/password_box.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/accessibility/accessible_factory.h"
#include "kit/basicinput/button.h"
#include "kit/core/anchor_layout.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/textfields/field_frame.h"

namespace fluent::textfields {

namespace {

// Height of the input frame. The header adds kHeaderBand above it, so a headed box is 28 + 32 = 60
// pixels tall.
constexpr int kFieldHeight = 32;
constexpr int kHeaderBand = 28;
constexpr int kHeaderHeight = 20;
constexpr int kRevealButtonSize = 24;
// Icon-font glyph shown while masked. kEyeCrossedGlyph replaces it while a peek is active.
constexpr char16_t kEyeGlyph = 0xE890;
constexpr char16_t kEyeCrossedGlyph = 0xED1A;

// Qt's own line-edit accessible reads the text whenever the echo mode is
// Normal, which it is during a peek; screen readers get the masked form only.
class PasswordBoxAccessible : public QAccessibleWidget {
public:
    explicit PasswordBoxAccessible(PasswordBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // Outside Visible mode the value is one asterisk per character, including during a peek. The
    // name falls back to the header.
    QString text(QAccessible::Text kind) const override {
        auto* box = static_cast<PasswordBox*>(widget());
        if (kind == QAccessible::Value) {
            if (box->passwordRevealMode() == PasswordBox::PasswordRevealMode::Visible) return box->text();
            return QString(box->text().size(), QLatin1Char('*'));
        }
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind);
            return name.isEmpty() ? box->header() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    // passwordEdit is cleared only in Visible mode. editable also requires the box to be enabled.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        auto* box = static_cast<PasswordBox*>(widget());
        s.focusable = true;
        s.passwordEdit = box->passwordRevealMode() != PasswordBox::PasswordRevealMode::Visible;
        s.readOnly = box->isReadOnly();
        s.editable = box->isEnabled() && !box->isReadOnly();
        return s;
    }
};

QAccessibleInterface* passwordBoxAccessibleFactory(const QString&, QObject* object) {
    if (auto* box = dynamic_cast<PasswordBox*>(object)) return new PasswordBoxAccessible(box);
    return nullptr;
}

}  // namespace

// Registers the accessible factory before anything else happens. The final update calls sync
// margins, button and echo mode with the empty initial text, which leaves the button hidden
// because canReveal() is false.
PasswordBox::PasswordBox(QWidget* parent) : LineEdit(parent) {
    accessibility::detail::installAccessibleFactoryOnce<&passwordBoxAccessibleFactory>();
    setAttribute(Qt::WA_Hover);
    setClearButtonEnabled(false);
    setFrameVisible(false);
    setEchoMode(QLineEdit::Password);
    setFixedHeight(kFieldHeight);
    createRevealButton();
    connect(this, &QLineEdit::textChanged, this, &PasswordBox::onTextChanged);
    setTextMargins(0, 0, 0, 0);
    updateTextMargins();
    updateRevealButton();
    applyEchoMode();
}

PasswordBox::~PasswordBox() = default;

// Peeking needs an enabled, editable box with some text.
bool PasswordBox::canReveal() const {
    return isEnabled() && !isReadOnly() && !text().isEmpty();
}

int PasswordBox::headerOffset() const {
    return m_header.isEmpty() ? 0 : kHeaderBand;
}

void PasswordBox::setPassword(const QString& password) {
    setText(password);
}

// The button takes no focus, so clicking it keeps the caret in the field. The event filter lets
// eventFilter see the button's release and leave events. On release, endPeek only clears the flag,
// so applyEchoMode and updateRevealButton must follow to restore the mask and glyph.
void PasswordBox::createRevealButton() {
    m_revealLayout = new AnchorLayout(this);
    m_revealButton = new basicinput::Button(this);
    m_revealButton->setObjectName(QStringLiteral("PasswordBoxRevealButton"));
    m_revealButton->setFluentStyle(basicinput::Button::Subtle);
    m_revealButton->setFluentLayout(basicinput::Button::IconOnly);
    m_revealButton->setFluentSize(basicinput::Button::Small);
    m_revealButton->setFocusPolicy(Qt::NoFocus);
    m_revealButton->setFixedSize(kRevealButtonSize, kRevealButtonSize);
    m_revealButton->setIconGlyph(QString(QChar(kEyeGlyph)), 16, iconFontFamilyName());
    m_revealButton->setAccessibleName(tr("Show password"));
    m_revealButton->installEventFilter(this);
    m_revealLayout->addWidget(m_revealButton, Anchors());
    connect(m_revealButton, &QAbstractButton::pressed, this, [this] {
        if (!canReveal()) return;
        setFocus(Qt::MouseFocusReason);
        setRevealed(true);
    });
    connect(m_revealButton, &QAbstractButton::released, this, [this] {
        endPeek();
        applyEchoMode();
        updateRevealButton();
        setFocus(Qt::MouseFocusReason);
    });
    layoutRevealButton();
}

// With a header the widget grows to 60 pixels, and the top text margin pushes the text below the
// header band.
void PasswordBox::setHeader(const QString& header) {
    if (header == m_header) return;
    m_header = header;
    setFixedHeight(headerOffset() + kFieldHeight);
    setTextMargins(0, headerOffset(), 0, 0);
    layoutRevealButton();
    updateGeometry();
    update();
    emit headerChanged();
}

// Leaving Peek mode cancels any active peek before the echo mode is recomputed.
void PasswordBox::setPasswordRevealMode(PasswordRevealMode mode) {
    if (mode == m_passwordRevealMode) return;
    m_passwordRevealMode = mode;
    if (mode != PasswordRevealMode::Peek) setRevealed(false);
    applyEchoMode();
    updateRevealButton();
    updateTextMargins();
    update();
    emit passwordRevealModeChanged();
}

// A request to reveal is granted only in Peek mode with canReveal(). Even when the flag does not
// change, the echo mode and button are re-applied, so the call also brings them in line with the
// current mode and text.
void PasswordBox::setRevealed(bool on) {
    const bool next = on && m_passwordRevealMode == PasswordRevealMode::Peek && canReveal();
    if (next != m_revealed) {
        m_revealed = next;
        applyEchoMode();
        updateRevealButton();
        update();
        return;
    }
    applyEchoMode();
    updateRevealButton();
}

// Clears the flag only. The caller must apply the echo mode afterwards.
void PasswordBox::endPeek() {
    if (!m_revealed) return;
    m_revealed = false;
    update();
}

// Calls setEchoMode only on a real change.
void PasswordBox::applyEchoMode() {
    const bool shown = m_passwordRevealMode == PasswordRevealMode::Visible ||
                       (m_passwordRevealMode == PasswordRevealMode::Peek && m_revealed && canReveal());
    const EchoMode mode = shown ? QLineEdit::Normal : QLineEdit::Password;
    if (echoMode() != mode) setEchoMode(mode);
}

// Shown and enabled only when a peek is possible. The glyph reflects whether a peek is active.
void PasswordBox::updateRevealButton() {
    if (!m_revealButton) return;
    const bool usable = m_passwordRevealMode == PasswordRevealMode::Peek && canReveal();
    m_revealButton->setVisible(usable);
    m_revealButton->setEnabled(usable);
    m_revealButton->setIconGlyph(QString(QChar(m_revealed ? kEyeCrossedGlyph : kEyeGlyph)), 16, iconFontFamilyName());
    layoutRevealButton();
}

// The button sits 4 pixels in from the right. Its centre is shifted down by half the header band:
// in a 60-pixel widget the centre moves from 30 to 44, the middle of the field at 28 to 60.
void PasswordBox::layoutRevealButton() {
    if (!m_revealButton || !m_revealLayout) return;
    m_revealButton->setFixedSize(kRevealButtonSize, kRevealButtonSize);
    Anchors& a = m_revealButton->anchors();
    a.right = AnchorLine(this, AnchorEdge::Right, -4);
    a.verticalCenter = AnchorLine(this, AnchorEdge::VerticalCenter, m_header.isEmpty() ? 0 : kHeaderBand / 2);
    m_revealLayout->invalidate();
    m_revealLayout->setGeometry(rect());
}

// The 38-pixel right margin leaves room for the 24-pixel button, its 4-pixel inset and a 10-pixel
// gap.
void PasswordBox::updateTextMargins() {
    const bool button = m_passwordRevealMode == PasswordRevealMode::Peek && canReveal();
    setContentMargins(QMargins(8, 4, button ? 38 : 8, 4));
}

// Emptying the box ends any peek. The button and margins follow the text because canReveal()
// depends on it.
void PasswordBox::onTextChanged(const QString& text) {
    if (text.isEmpty()) setRevealed(false);
    updateRevealButton();
    updateTextMargins();
    emit passwordChanged(text);
}

// Ends a peek on a mouse release or pointer leave over the button, alongside the released signal,
// so dragging off the eye masks the text again. The event is still forwarded to LineEdit and not
// consumed.
bool PasswordBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_revealButton && event) {
        if (event->type() == QEvent::MouseButtonRelease) {
            setRevealed(false);
            setFocus(Qt::MouseFocusReason);
        } else if (event->type() == QEvent::Leave) {
            setRevealed(false);
        }
    }
    return LineEdit::eventFilter(watched, event);
}

void PasswordBox::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    LineEdit::focusInEvent(event);
    update();
}

// Forces the mask directly unless the mode is Visible, whatever state the peek was in.
void PasswordBox::focusOutEvent(QFocusEvent* event) {
    m_focused = false;
    endPeek();
    setEchoMode(m_passwordRevealMode == PasswordRevealMode::Visible ? QLineEdit::Normal : QLineEdit::Password);
    updateRevealButton();
    LineEdit::focusOutEvent(event);
    update();
}

void PasswordBox::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    LineEdit::enterEvent(event);
    update();
}

void PasswordBox::leaveEvent(QEvent* event) {
    m_hovered = false;
    LineEdit::leaveEvent(event);
    update();
}

void PasswordBox::keyPressEvent(QKeyEvent* event) {
    // A peek shows the text with echo mode Normal, in which QLineEdit would
    // copy it: only a password the mode shows anyway may leave the box.
    if (event && m_passwordRevealMode != PasswordRevealMode::Visible &&
        (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))) {
        event->accept();
        return;
    }
    LineEdit::keyPressEvent(event);
}

// Tracks the pressed look only for left clicks on an enabled, editable box. It calls QLineEdit's
// handler directly rather than LineEdit's.
void PasswordBox::mousePressEvent(QMouseEvent* event) {
    if (event && event->button() == Qt::LeftButton && isEnabled() && !isReadOnly()) {
        m_pressed = true;
        update();
    }
    QLineEdit::mousePressEvent(event);
}

void PasswordBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed) {
        m_pressed = false;
        update();
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Ends a peek before the menu opens, so the menu never acts on revealed text.
void PasswordBox::contextMenuEvent(QContextMenuEvent* event) {
    if (m_passwordRevealMode != PasswordRevealMode::Visible) setRevealed(false);
    LineEdit::contextMenuEvent(event);
}

// The base handler runs first. Disabling the box or making it read-only then ends any peek and
// hides the button.
void PasswordBox::changeEvent(QEvent* event) {
    LineEdit::changeEvent(event);
    if (event && (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)) {
        if (!canReveal()) setRevealed(false);
        updateRevealButton();
        updateTextMargins();
        applyEchoMode();
        update();
    }
}

void PasswordBox::resizeEvent(QResizeEvent* event) {
    LineEdit::resizeEvent(event);
    layoutRevealButton();
}

// Height follows the header, and width is at least 160 pixels.
QSize PasswordBox::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    hint.setHeight(headerOffset() + kFieldHeight);
    hint.setWidth(std::max(hint.width(), 160));
    return hint;
}

// The painter is scoped so it is destroyed before LineEdit paints on the same widget. The frame
// covers only the 32-pixel field below the header band.
void PasswordBox::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_header.isEmpty()) {
            detail::paintFieldHeader(&painter, m_header, typographyFont(typography(Typography::FontRole::Body)),
                                     isEnabled() ? themeColors().textPrimary : themeColors().textDisabled, width(),
                                     kHeaderHeight);
        }
        detail::FieldFrameState state;
        state.disabled = !isEnabled();
        state.readOnly = isReadOnly();
        state.focused = m_focused;
        state.pressed = m_pressed;
        state.hovered = m_hovered;
        detail::paintFieldFrame(&painter, QRect(0, headerOffset(), width(), kFieldHeight), radiusTokens().control,
                                detail::fieldFrameStyle(themeColors(), isDarkTheme(), state));
    }
    LineEdit::paintEvent(event);
}

void PasswordBox::onThemeChanged() {
    refreshStyle();
    if (m_revealButton) m_revealButton->onThemeChanged();
    update();
}

}  // namespace fluent::textfields
