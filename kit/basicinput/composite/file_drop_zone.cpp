/*
 * Turns a card widget into a file drop target with a browse button, driven by three progress
 * values (hover, drag, error). Each of these events updates m_hovered, m_dragActive or
 * m_errorMessage: drag and drop, hover, enabling, window deactivation and hiding. refreshContent
 * then rewrites the label texts, colours, icon and accessible text and relays out.
 * applyVisualState either animates the progress values from m_start toward m_target or snaps them
 * there, and paintEvent and applyDragOffset read them. Several steps emit signals or post
 * accessibility events that may destroy the zone, so those paths hold a QPointer and stop once it
 * is cleared.
 */
#include "kit/basicinput/composite/file_drop_zone.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/button.h"
#include "kit/core/font_icon.h"
#include "kit/core/motion_policy.h"
#include "kit/textfields/label.h"

namespace fluent::basicinput {

namespace a11y = fluent::accessibility::detail;

namespace {

constexpr int kMinimumHeight = 288;
constexpr int kTile = 56;
constexpr char16_t kUploadGlyph = 0xE898;
constexpr char16_t kErrorGlyph = 0xE783;

QColor mix(const QColor& a, const QColor& b, double t) {
    auto lerp = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

// The labels are plain text, so user text is never parsed as markup. They wrap without eliding, so
// the whole text is laid out at the heights measured by labelHeightForWidth. Mouse events pass
// through them to the zone.
textfields::Label* makeLabel(QWidget* parent, const char* name, Typography::FontRole role) {
    auto* label = new textfields::Label(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextElideMode(Qt::ElideNone);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFluentTypography(role);
    return label;
}

}  // namespace

// The zone itself takes no focus; its focus proxy is the browse button. The button's own focus
// visual is off because paintEvent draws the ring on the icon tile. The event filter tracks that
// focus and handles Enter and Return.
FileDropZone::FileDropZone(QWidget* parent)
    : QWidget(parent),
      m_title(tr("Drop files here")),
      m_description(tr("or choose files from your computer")),
      m_browseText(tr("Choose files")) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height depends on width because the labels wrap; see heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_icon = new FontIcon(QString(QChar(kUploadGlyph)), this);
    m_icon->setIconSize(24);
    m_icon->setFixedSize(24, 24);
    m_titleLabel = makeLabel(this, "FileDropZoneTitle", Typography::FontRole::Subtitle);
    m_descriptionLabel = makeLabel(this, "FileDropZoneDescription", Typography::FontRole::Body);
    m_hintLabel = makeLabel(this, "FileDropZoneHint", Typography::FontRole::Caption);

    m_browseButton = new Button(m_browseText, this);
    m_browseButton->setObjectName(QStringLiteral("FileDropZoneBrowse"));
    m_browseButton->setFluentStyle(Button::Accent);
    m_browseButton->setFixedHeight(36);
    m_browseButton->setFocusPolicy(Qt::StrongFocus);
    m_browseButton->setFocusVisual(false);
    m_browseButton->installEventFilter(this);
    setFocusProxy(m_browseButton);
    connect(m_browseButton, &QAbstractButton::clicked, this, [this] {
        // A click while disabled or mid-drag is dropped, so browseRequested never fires during a
        // drag.
        if (isEnabled() && !m_dragActive) emit browseRequested();
    });

    m_stateAnimation = new QVariantAnimation(this);
    m_stateAnimation->setObjectName(QStringLiteral("FileDropZoneStateTransition"));
    m_stateAnimation->setEasingCurve(motionTokens().easeOutCubic);
    // The animation runs t from 0 to 1. Each progress value is interpolated from its m_start entry
    // to its m_target entry, in the order hover, drag, error.
    connect(m_stateAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        double* current[3] = {&m_hoverProgress, &m_dragProgress, &m_errorProgress};
        for (int i = 0; i < 3; ++i) *current[i] = m_start[i] + (m_target[i] - m_start[i]) * t;
        applyDragOffset();
    });

    refreshContent();
}

FileDropZone::~FileDropZone() = default;

bool FileDropZone::highContrast() const {
    return effectiveTheme() == Theme::HighContrast;
}

// ---- properties ----------------------------------------------------------------

void FileDropZone::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    refreshContent();
    emit titleChanged(title);
}

void FileDropZone::setDescription(const QString& description) {
    if (description == m_description) return;
    m_description = description;
    refreshContent();
    emit descriptionChanged(description);
}

void FileDropZone::setHintText(const QString& text) {
    if (text == m_hintText) return;
    m_hintText = text;
    refreshContent();
    emit hintTextChanged(text);
}

void FileDropZone::setBrowseText(const QString& text) {
    if (text == m_browseText) return;
    m_browseText = text;
    refreshContent();
    emit browseTextChanged(text);
}

// An equal message returns early, so no announcement is repeated. A new message first refreshes
// the text and starts the error tint animation.
void FileDropZone::setErrorMessage(const QString& message) {
    if (message == m_errorMessage) return;
    m_errorMessage = message;
    refreshContent();
    applyVisualState(true);
    // Only a visible zone with a non-empty message announces it. The pointer guard keeps the
    // signal from being emitted on a zone destroyed during the announcement.
    if (isVisible() && !message.isEmpty()) {
        QPointer<FileDropZone> self(this);
        announce(message);
        if (self) emit errorMessageChanged(message);
        return;
    }
    emit errorMessageChanged(message);
}

void FileDropZone::announce(const QString& message) {
    // The announcement is polite, so it does not interrupt speech already in progress.
    accessibility::compat::AnnouncementEvent event(this, message);
    event.setPoliteness(accessibility::compat::AnnouncementPoliteness::Polite);
    a11y::postAccessibleEvent(&event);
    // Before Qt 6.8 no platform bridge speaks announcements: the message is
    // already the zone's accessible name (release text) or description (error),
    // so screen readers hear it through the change of those.
    if (!accessibility::compat::kQtSpeaksAnnouncements) {
        const QAccessible::Event fallback =
            message == accessibleName() ? QAccessible::NameChanged : QAccessible::DescriptionChanged;
        a11y::notifyAccessibleEvent(this, fallback);
    }
}

// ---- content ---------------------------------------------------------------------

void FileDropZone::refreshContent() {
    const bool disabled = testAttribute(Qt::WA_Disabled);
    // An error is hidden while a drag is active. Once the drag clears, the error message takes the
    // description's place again.
    const bool errorShown = !m_dragActive && !m_errorMessage.isEmpty();
    // The count is formatted in base 10: for example 3 files gives "Release to add 3 files", and 1
    // picks the singular text.
    const QString release =
        m_dragFileCount == 1 ? tr("Release to add 1 file") : tr("Release to add %1 files").arg(m_dragFileCount, 0, 10);
    m_titleLabel->setText(m_dragActive ? release : m_title);
    const QString description = errorShown ? m_errorMessage : m_description;
    m_descriptionLabel->setText(description);
    m_descriptionLabel->setVisible(!description.isEmpty());
    m_hintLabel->setText(m_hintText);
    m_hintLabel->setVisible(!m_hintText.isEmpty());
    m_browseButton->setText(m_browseText);
    // Re-evaluated on every refresh, so the button follows both the zone's enabled state and the
    // drag flag.
    m_browseButton->setEnabled(isEnabled() && !m_dragActive);

    m_titleLabel->setTextColorRole(disabled ? 4 : 1);
    m_descriptionLabel->setTextColorRole(disabled ? 4 : (errorShown ? 1 : 2));
    m_hintLabel->setTextColorRole(disabled ? 4 : 2);

    const ThemeColors& c = themeColors();
    // While an error shows, the description's primary text colour is overridden in all three
    // themes with the critical colour, written as hex digits in the order red, green, blue, alpha.
    // Otherwise the override is cleared by passing an empty object.
    if (errorShown) {
        const QColor critical = c.systemCritical;
        const QString hex =
            QString::asprintf("#%02X%02X%02X%02X", critical.red(), critical.green(), critical.blue(), critical.alpha());
        const QJsonObject entry{{QStringLiteral("textPrimary"), hex}};
        m_descriptionLabel->setThemeOverrides(QJsonObject{
            {QStringLiteral("light"), entry}, {QStringLiteral("dark"), entry}, {QStringLiteral("contrast"), entry}});
    } else {
        m_descriptionLabel->setThemeOverrides(QJsonObject());
    }

    m_icon->setGlyph(QString(QChar(errorShown ? kErrorGlyph : kUploadGlyph)));
    m_icon->setColor(disabled ? c.textDisabled : (errorShown ? c.systemCritical : c.textAccentPrimary));

    updateAccessibleText();
    layoutContent();
    updateGeometry();
    update();
}

void FileDropZone::updateAccessibleText() {
    const QString name = m_titleLabel->text();
    // The name is replaced only when it is empty or still the one this method last set. A name the
    // application set itself is therefore kept, while the zone's own name tracks the title.
    if (accessibleName().isEmpty() || accessibleName() == m_appliedAccessibleName) setAccessibleName(name);
    m_appliedAccessibleName = name;
    QStringList parts;
    if (!m_descriptionLabel->text().isEmpty()) parts << m_descriptionLabel->text();
    if (!m_hintText.isEmpty()) parts << m_hintText;
    // The description joins the visible description text and the hint with a newline, skipping
    // whichever is empty.
    const QString description = parts.join(QLatin1Char('\n'));
    if (accessibleDescription().isEmpty() || accessibleDescription() == m_appliedAccessibleDescription)
        setAccessibleDescription(description);
    m_appliedAccessibleDescription = description;
}

// ---- geometry ----------------------------------------------------------------------

int FileDropZone::labelHeightForWidth(const textfields::Label* label, int width) const {
    // An empty label takes no height. Otherwise it takes at least one line of its font, and the
    // width is clamped to 1 so heightForWidth is never asked for zero.
    if (label->text().isEmpty()) return 0;
    return std::max(label->heightForWidth(std::max(width, 1)), QFontMetrics(label->font()).height());
}

int FileDropZone::contentHeightForWidth(int w) const {
    const int inner = std::max(w - 2 * padding(w), 1);
    const int title = labelHeightForWidth(m_titleLabel, inner);
    // These constants mirror layoutContent. 72 is the space above the title (a 56 px tile plus a
    // 16 px gap), and a description adds 4 plus its own height. 52 is the button's 16 px gap plus
    // its 36 px height, and a hint below it starts at 64.
    const int description =
        m_descriptionLabel->text().isEmpty() ? 72 : labelHeightForWidth(m_descriptionLabel, inner) + 76;
    const int hint = m_hintLabel->text().isEmpty() ? 52 : labelHeightForWidth(m_hintLabel, inner) + 64;
    return title + description + hint;
}

int FileDropZone::heightForWidth(int w) const {
    // Worked example at width 640: padding 32 and inner width 576. A 28 px title with no
    // description or hint gives 28 + 72 + 52 = 152, and 152 + 64 = 216 is raised to the 288
    // minimum.
    return std::max(contentHeightForWidth(w) + 2 * padding(w), kMinimumHeight);
}

QSize FileDropZone::sizeHint() const {
    return QSize(640, heightForWidth(640));
}

QSize FileDropZone::minimumSizeHint() const {
    return QSize(240, kMinimumHeight);
}

void FileDropZone::layoutContent() {
    const int w = width();
    const int h = height();
    const int pad = padding(w);
    const int inner = std::max(w - 2 * pad, 1);
    // The content block is centred vertically but never starts above the padding. For example h =
    // 288 and content 152 give top = 68.
    const int top = std::max(pad, (h - contentHeightForWidth(w)) / 2);
    m_iconTileRect = QRect((w - kTile) / 2, top, kTile, kTile);
    const int titleHeight = labelHeightForWidth(m_titleLabel, inner);
    m_titleLabel->setGeometry(pad, top + 72, inner, titleHeight);
    int y = top + 72 + titleHeight;
    if (!m_descriptionLabel->text().isEmpty()) {
        const int dh = labelHeightForWidth(m_descriptionLabel, inner);
        m_descriptionLabel->setGeometry(pad, y + 4, inner, dh);
        y += dh + 4;
    }
    // The button is 8 px wider than its hint, but never wider than the inner width.
    const int buttonWidth = std::min(inner, m_browseButton->sizeHint().width() + 8);
    m_browseButton->setGeometry((w - buttonWidth) / 2, y + 16, buttonWidth, 36);
    if (!m_hintLabel->text().isEmpty())
        m_hintLabel->setGeometry(pad, y + 64, inner, labelHeightForWidth(m_hintLabel, inner));
    applyDragOffset();
}

void FileDropZone::applyDragOffset() {
    // The 16 px inset centres the 24 px icon in the 56 px tile. During a drag the icon rises up to
    // 3 px, matching the tile's translation in paintEvent, and the button's content fades out.
    m_icon->move(m_iconTileRect.left() + 16, m_iconTileRect.top() + 16 - int(std::lround(3 * m_dragProgress)));
    m_browseButton->setContentOpacity(1.0 - m_dragProgress);
    update();
}

// ---- visual state ------------------------------------------------------------------

void FileDropZone::applyVisualState(bool animated) {
    // Stopping first keeps a running animation from overwriting the progress values after new
    // targets are set.
    m_stateAnimation->stop();
    const bool enabled = isEnabled();
    m_target[0] = enabled && m_hovered ? 1 : 0;
    m_target[1] = enabled && m_dragActive ? 1 : 0;
    // The error target ignores the enabled state, so a disabled zone still shows its error tile.
    // Hover and drag need the zone to be enabled.
    m_target[2] = !m_dragActive && !m_errorMessage.isEmpty() ? 1 : 0;
    const double current[3] = {m_hoverProgress, m_dragProgress, m_errorProgress};
    // A hidden, disabled or high-contrast zone skips the animation and jumps straight to the
    // targets below. Equal current and target values also skip it.
    if (animated && isVisible() && enabled && !highContrast()) {
        if (std::equal(current, current + 3, m_target)) return;
        // The current values become the start of the new interpolation, so a reversal
        // mid-transition continues from where it is.
        std::copy(current, current + 3, m_start);
        m_stateAnimation->setStartValue(0.0);
        m_stateAnimation->setEndValue(1.0);
        startAnimation(m_stateAnimation, 200, true);
        return;
    }
    m_hoverProgress = m_target[0];
    m_dragProgress = m_target[1];
    m_errorProgress = m_target[2];
    applyDragOffset();
}

void FileDropZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = themeColors();
    const bool hc = highContrast();
    // High contrast gets no accent tint. Otherwise dragging moves the fill 4.5% of the way toward
    // the accent.
    const QColor rest = hc ? c.bgLayer : mix(c.bgLayer, c.textAccentPrimary, 0.045);
    const QColor fill = mix(c.bgLayer, rest, m_dragProgress);
    // Hover moves the stroke up to 55% toward the strong stroke colour, and dragging then moves it
    // toward the accent. The pen grows from 1 to 1.5 with drag progress, and high contrast stays
    // at 1.5.
    const QColor stroke =
        mix(mix(c.strokeCard, c.strokeStrong, 0.55 * m_hoverProgress), c.textAccentPrimary, m_dragProgress);
    const double penWidth = hc ? 1.5 : 1 + 0.5 * m_dragProgress;
    p.setPen(QPen(stroke, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);

    // The tile starts 8% of the way toward the accent, plus another 6% while dragging, and then
    // moves toward the critical background by the error progress. A disabled zone overrides this
    // with the disabled control colour.
    QColor tile =
        mix(mix(c.bgLayer, c.textAccentPrimary, 0.08 + 0.06 * m_dragProgress), c.systemCriticalBg, m_errorProgress);
    if (!isEnabled()) tile = c.controlDisabled;
    if (hc) {
        p.setBrush(c.bgLayer);
        p.setPen(QPen(c.strokeStrong, 1, Qt::SolidLine));
    } else {
        p.setBrush(tile);
        p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(QRectF(m_iconTileRect).translated(0, -3 * m_dragProgress), 12, 12);

    // The ring appears only when the button gained focus from the keyboard, so a mouse click on
    // the button shows none.
    if (isEnabled() && m_keyboardFocus && m_browseButton->hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.strokeFocusOuter, 2, Qt::SolidLine));
        p.drawRoundedRect(QRectF(m_iconTileRect).adjusted(2, 2, -2, -2), 10, 10);
    }
}

// ---- drag and drop -------------------------------------------------------------------

QList<QUrl> FileDropZone::acceptedLocalUrls(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls) {
        // Acceptance is all-or-nothing: a single remote, invalid or pathless URL rejects the whole
        // drag.
        if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty()) return {};
    }
    return urls;
}

void FileDropZone::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = acceptedLocalUrls(event->mimeData());
    // Rejecting also clears any drag state left behind, so the zone never keeps a stale "Release"
    // title.
    if (!isEnabled() || urls.isEmpty() || !event->possibleActions().testFlag(Qt::CopyAction)) {
        clearDragState();
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QPointer<FileDropZone> self(this);
    setDragState(true, int(urls.size()));
    // A slot reacting to dragActiveChanged may disable the zone, end the drag or destroy it. In
    // any of those cases the already-accepted enter is withdrawn.
    if (!self || !isEnabled() || !m_dragActive) event->ignore();
}

void FileDropZone::dragMoveEvent(QDragMoveEvent* event) {
    if (!isEnabled() || !m_dragActive || !event->possibleActions().testFlag(Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileDropZone::dragLeaveEvent(QDragLeaveEvent* event) {
    clearDragState();
    event->accept();
}

void FileDropZone::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = acceptedLocalUrls(event->mimeData());
    // Acceptability is judged before clearDragState, because clearing resets m_dragActive.
    const bool acceptable =
        isEnabled() && m_dragActive && !urls.isEmpty() && event->possibleActions().testFlag(Qt::CopyAction);
    QPointer<FileDropZone> self(this);
    clearDragState();
    if (!self) return;
    // These are checked again after clearing, because slots of dragActiveChanged can disable or
    // hide the zone.
    if (!acceptable || !isEnabled() || !isVisible()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(urls);
}

void FileDropZone::setDragState(bool active, int count) {
    // A repeated state with the same count is a no-op. A new count while active refreshes the
    // title and announces it again, but the signal is emitted only when the flag itself flips.
    if (active == m_dragActive && count == m_dragFileCount) return;
    const bool flagChanged = active != m_dragActive;
    m_dragActive = active;
    m_dragFileCount = count;
    refreshContent();
    applyVisualState(true);
    QPointer<FileDropZone> self(this);
    if (active) {
        if (!m_titleLabel->text().isEmpty()) announce(m_titleLabel->text());
        if (self && flagChanged) emit dragActiveChanged(true);
    } else if (flagChanged) {
        emit dragActiveChanged(false);
    }
}

// Unlike setDragState, clearing announces nothing.
void FileDropZone::clearDragState() {
    if (!m_dragActive && m_dragFileCount == 0) return;
    const bool wasActive = m_dragActive;
    m_dragActive = false;
    m_dragFileCount = 0;
    refreshContent();
    applyVisualState(true);
    if (wasActive) emit dragActiveChanged(false);
}

// ---- other events ---------------------------------------------------------------------

bool FileDropZone::resetInteraction() {
    m_hovered = false;
    m_keyboardFocus = false;
    QPointer<FileDropZone> self(this);
    clearDragState();
    if (!self) return false;
    applyVisualState(false);
    return true;
}

bool FileDropZone::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        QPointer<FileDropZone> self(this);
        resetInteraction();
        // The zone may be gone, so the event is reported handled without reaching QWidget.
        if (!self) return true;
    }
    return QWidget::event(event);
}

void FileDropZone::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    applyVisualState(true);
}

void FileDropZone::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    applyVisualState(true);
}

void FileDropZone::hideEvent(QHideEvent* event) {
    QPointer<FileDropZone> self(this);
    resetInteraction();
    // The base handler runs only if the zone survived the reset.
    if (self) QWidget::hideEvent(event);
}

void FileDropZone::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::LayoutDirectionChange:
            layoutContent();
            updateGeometry();
            break;
        case QEvent::EnabledChange: {
            // Disabling drops hover, focus and drag. The refresh that follows updates the colour
            // roles and the button's enabled state, and visuals snap without animating.
            if (!isEnabled()) {
                QPointer<FileDropZone> self(this);
                resetInteraction();
                if (!self) return;
            }
            refreshContent();
            applyVisualState(false);
            break;
        }
        default:
            break;
    }
}

void FileDropZone::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

bool FileDropZone::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_browseButton) {
        switch (event->type()) {
            case QEvent::FocusIn: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // Only tab, backtab and shortcut focus count as keyboard focus for the ring.
                m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                  reason == Qt::ShortcutFocusReason;
                update();
                break;
            }
            case QEvent::FocusOut:
                m_keyboardFocus = false;
                update();
                break;
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                // Auto-repeats are consumed without clicking, so holding the key activates the
                // button once. While disabled or dragging, the key passes through to the button.
                if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isEnabled() && !m_dragActive) {
                    if (!key->isAutoRepeat()) m_browseButton->click();
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FileDropZone::onThemeChanged() {
    // The children update first. The refresh then reads the new theme colours, including the
    // critical colour written into the description override.
    for (textfields::Label* label : {m_titleLabel, m_descriptionLabel, m_hintLabel}) label->onThemeChanged();
    m_browseButton->onThemeChanged();
    refreshContent();
    applyVisualState(false);
}

}  // namespace fluent::basicinput
