/*
 * Shows a short-lived notification card over a host widget: it slides and fades in, stacks with
 * the host's other open toasts at the same placement, and leaves on a timer, the close button, the
 * action, a call, or replacement by a toast with the same update key. ToastPrivate builds the
 * child widgets once, sizes the card in updateLayout and recolours it in applyTheme. Toast's
 * setters store state and then call relayout, which re-sizes the card and repositions either the
 * whole stack or only this toast. present attaches to the host through the OverlayCoordinator,
 * stamps a stack-order key and animates toastProgress to 1. beginDismiss animates it back to 0,
 * and finishDismiss then detaches, emits the dismissal signals and restacks the toasts that
 * remain.
 */
#include "kit/status_info/toast.h"

#include <QAction>
#include <QEnterEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/basicinput/button.h"
#include "kit/core/font_icon.h"
#include "kit/core/icon_catalog.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/theme_tokens.h"
#include "kit/core/widget_utils.h"
#include "kit/layout/card.h"
#include "kit/overlay/overlay_coordinator.h"
#include "kit/textfields/label.h"

namespace fluent::status_info {

namespace {

// Transparent margin on every side of the card that leaves room for the painted shadow; the widget
// is always the card size plus twice this.
constexpr int kShadowRoom = 16;
// Upper bound on card width; updateLayout also narrows it to the host surface width minus the
// horizontal placement margins.
constexpr int kCardWidthLimit = 380;
constexpr int kMinimumCardWidth = 220;
constexpr int kBadgeSize = 28;
// Card size used until updateLayout computes one, and in stack offsets for toasts whose cardSize
// is still invalid.
constexpr QSize kFallbackCardSize(220, 52);
constexpr int kStackGap = 8;
constexpr int kCardSpacing = 12;
constexpr int kTextSpacing = 4;
// Presentation durations scale with the distance in progress: a full show from 0 to 1 takes 180
// ms, and a hide from 0.5 to 0 takes 70 ms.
constexpr int kShowMsPerUnit = 180;
constexpr int kHideMsPerUnit = 140;
constexpr int kMoveMs = 220;
constexpr double kCardRadius = 12.0;
// Distance the card slides while presenting; present negates it for top placements so the card
// comes down from above.
constexpr double kPresentSlide = 12.0;
// Dynamic property holding a quint64 ordering key; openToastsOn sorts by it, and a replacing toast
// inherits the key of the toast it evicts.
constexpr char kStackOrderProperty[] = "_fluentToastStackOrder";
constexpr char kManagedProperty[] = "_fluentManagedToast";

// One shadow layer for paintEvent: offset, blur (drawn as blur/2 growing rings), spread that
// enlarges the base rectangle, colour and peak opacity.
struct ToastSurfaceLayer {
    int xOffset;
    int yOffset;
    int blur;
    int spread;
    QColor color;
    double opacity;
};

// Formats as #RRGGBBAA, with alpha last.
QString themeString(const QColor& c) {
    return QString::asprintf("#%02X%02X%02X%02X", c.red(), c.green(), c.blue(), c.alpha());
}

// Theme-override object that gives the same tokens to light and dark, and to contrast when asked.
QJsonObject sameForThemes(const QJsonObject& tokens, bool withContrast) {
    QJsonObject o{{"light", tokens}, {"dark", tokens}};
    if (withContrast) o.insert("contrast", tokens);
    return o;
}

bool isTop(Toast::Placement p) {
    return p == Toast::Placement::TopStart || p == Toast::Placement::Top || p == Toast::Placement::TopEnd;
}

// Clamping before the cast keeps an out-of-range coordinate from overflowing the int conversion
// passed to move().
int roundToInt(double v) {
    const double r = std::round(v);
    return int(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Increasing counter starting at 1; each fresh present gets a larger key, so later toasts sort
// after earlier ones in their stack.
quint64 nextStackKey() {
    static quint64 counter = 0;
    return ++counter;
}

// "&&" shows one ampersand; a single "&" is a mnemonic mark and goes.
QString withoutMnemonics(const QString& text) {
    // Example: "Save && &Quit" becomes "Save & Quit".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) == u'&') {
                out.append(u'&');
                ++i;
            }
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

// The icon text QAction makes from its text when none was set.
QString qtDerivedIconText(QString text) {
    text.remove(QStringLiteral("..."));
    // Removing at i and then advancing skips the character that moved into i, so "&&" keeps its
    // second ampersand and "&File" becomes "File".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == u'&') text.remove(i, 1);
    return text.trimmed();
}

}  // namespace

// Holds every piece of a Toast's state and its child widgets; q is the owning Toast and is never
// null.
class ToastPrivate {
public:
    explicit ToastPrivate(Toast* toast) : q(toast) {}

    void build();
    void applyTheme();
    void updateLayout();
    void syncAccessibleName();
    QString accessibleText() const;
    QString actionButtonText() const;
    void syncActionButton();
    void updateMouseTransparency();
    void triggerAction();
    void dropActionConnections();
    // True only when syncActionButton left the button visible, which needs a visible action with
    // text or an icon.
    bool actionShown() const { return actionButton && !actionButton->isHidden(); }
    // Floor for label heights and action-button line height, taken from the Body typography.
    int bodyLineHeight() const { return q->typography(Typography::FontRole::Body).lineHeight; }

    Toast* const q;

    QString title;
    QString message;
    Toast::Severity severity = Toast::Severity::Informational;
    Toast::Placement placement = Toast::Placement::Top;
    QMargins placementMargins{16, 16, 16, 16};
    // Auto-dismiss delay in milliseconds; 0 means no timer, because restartDismissTimer returns
    // before starting it.
    int duration = 2200;
    bool animationEnabled = true;
    QPointer<QAction> action;
    bool closable = false;
    bool pauseOnHoverEnabled = false;
    // When non-empty, present replaces any open toast on the same host that has the same key.
    QString updateKey;
    bool isOpen = false;
    // 0 is hidden and 1 fully shown; setToastProgress derives opacity and slide offset from it.
    double toastProgress = 0.0;

    // Set by beginDismiss and cleared by finishDismiss, or by present when it cancels a running
    // hide.
    bool dismissing = false;
    // While paused on hover the timer is stopped and remainingMs holds the time that leaveEvent
    // restarts it with.
    bool dismissPaused = false;
    int remainingMs = 0;
    Toast::DismissReason dismissReason = Toast::DismissReason::Programmatic;
    bool deleteWhenDismissed = false;
    // False until reposition places the toast without animation; applyPosition does nothing while
    // it is false.
    bool positioned = false;
    // Extra vertical offset added in applyPosition; it shrinks to 0 as progress reaches 1.
    double slideOffset = 0.0;
    // Progress and slide offset at the start of the current presentation animation, used by
    // setToastProgress to scale the offset linearly.
    double animationStartProgress = 0.0;
    double animationStartOffset = 0.0;
    bool presentingForward = true;
    // currentPosition is the interpolated top-left; a new position animation starts only when the
    // target differs from targetPositionCache.
    QPointF currentPosition;
    QPoint targetPositionCache;
    QSize cardSize;
    // The name last set automatically, so syncAccessibleName can tell it from a name the caller
    // set.
    QString lastAutoAccessibleName;
    QColor cardFillColor;
    QColor cardBorderColor;
    // Shadow and card rendered at device pixels; applyTheme clears it and paintEvent rebuilds it
    // when size or pixel ratio change.
    QPixmap surfaceCache;
    // Links presentationAnimation's finished signal to finishDismiss; made only while animating
    // toward 0.
    QMetaObject::Connection finishedConnection;
    QMetaObject::Connection actionChangedConnection;
    QMetaObject::Connection actionDestroyedConnection;

    QHBoxLayout* outerLayout = nullptr;
    overlay::OverlayCoordinator* coordinator = nullptr;
    QFrame* card = nullptr;
    QHBoxLayout* cardLayout = nullptr;
    layout::Card* badge = nullptr;
    FontIcon* icon = nullptr;
    QVBoxLayout* textColumn = nullptr;
    textfields::Label* titleLabel = nullptr;
    textfields::Label* messageLabel = nullptr;
    QWidget* actionRow = nullptr;
    QHBoxLayout* actionRowLayout = nullptr;
    basicinput::Button* actionButton = nullptr;
    basicinput::Button* closeButton = nullptr;
    QGraphicsOpacityEffect* opacityEffect = nullptr;
    QPropertyAnimation* presentationAnimation = nullptr;
    QVariantAnimation* positionAnimation = nullptr;
    QTimer* dismissTimer = nullptr;
};

// ----- construction

void ToastPrivate::build() {
    q->setObjectName(QStringLiteral("fluentToast"));
    // A translucent background lets whatever lies under the shadow room show through around the
    // card.
    q->setAttribute(Qt::WA_NoSystemBackground);
    q->setAttribute(Qt::WA_TranslucentBackground);

    outerLayout = new QHBoxLayout(q);
    outerLayout->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
    outerLayout->setSpacing(0);
    // No size constraint, because reposition sets the widget size from sizeHint itself.
    outerLayout->setSizeConstraint(QLayout::SetNoConstraint);

    // Ties the toast to a host widget; host geometry changes reposition this toast without
    // animation.
    coordinator = new overlay::OverlayCoordinator(q, q);
    QObject::connect(coordinator, &overlay::OverlayCoordinator::hostGeometryChanged, q,
                     [this] { q->reposition(false); });
    // When the host is destroyed, every animation and the timer stop and the toast is marked
    // closed without emitting signals or restacking.
    QObject::connect(coordinator, &overlay::OverlayCoordinator::hostDestroyed, q, [this] {
        presentationAnimation->stop();
        positionAnimation->stop();
        dismissTimer->stop();
        dismissing = false;
        dismissPaused = false;
        remainingMs = 0;
        isOpen = false;
    });

    card = new QFrame(q);
    card->setObjectName(QStringLiteral("fluentToastCard"));
    card->setFrameShape(QFrame::NoFrame);
    card->setAttribute(Qt::WA_NoSystemBackground);
    card->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Fixed from the start; updateLayout replaces it with the computed cardSize.
    card->setFixedSize(kFallbackCardSize);
    outerLayout->addWidget(card);

    cardLayout = new QHBoxLayout(card);
    cardLayout->setSpacing(kCardSpacing);

    badge = new layout::Card(card);
    badge->setObjectName(QStringLiteral("fluentToastStatusBadge"));
    badge->setBorderVisible(false);
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    icon = new FontIcon(badge);
    icon->setObjectName(QStringLiteral("fluentToastIcon"));
    icon->setIconSize(16);
    icon->setFixedSize(16, 16);
    badgeLayout->addWidget(icon, 0, Qt::AlignCenter);

    textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(kTextSpacing);

    // Both labels start as plain, unwrapped BodyStrong text with colour role 1; setTitle and
    // updateLayout switch the message to Body and role 2 once a title exists.
    const auto makeLabel = [this](const char* name) {
        auto* label = new textfields::Label(card);
        label->setObjectName(QString::fromLatin1(name));
        label->setFluentTypography(Typography::FontRole::BodyStrong);
        label->setTextColorRole(1);
        label->setTextFormat(Qt::PlainText);
        label->setTextElideMode(Qt::ElideNone);
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        return label;
    };
    titleLabel = makeLabel("fluentToastTitle");
    titleLabel->hide();
    messageLabel = makeLabel("fluentToastMessage");

    // Row below the text that holds the action button; updateLayout recomputes its top margin and
    // height.
    actionRow = new QWidget(card);
    actionRowLayout = new QHBoxLayout(actionRow);
    actionRowLayout->setContentsMargins(0, 8, 0, 0);
    actionRowLayout->setSpacing(0);
    actionButton = new basicinput::Button(actionRow);
    actionButton->setObjectName(QStringLiteral("fluentToastAction"));
    actionButton->setFluentStyle(basicinput::Button::Standard);
    actionButton->setFluentSize(basicinput::Button::StandardSize);
    actionButton->setFontRole(Typography::FontRole::BodyStrong);
    actionButton->setFocusVisual(true);
    actionButton->hide();
    actionRowLayout->addWidget(actionButton, 0, Qt::AlignLeft);
    actionRowLayout->addStretch();
    actionRow->hide();
    QObject::connect(actionButton, &QAbstractButton::clicked, q, [this] { triggerAction(); });

    textColumn->addWidget(titleLabel);
    textColumn->addWidget(messageLabel);
    textColumn->addWidget(actionRow);
    cardLayout->addWidget(badge);
    cardLayout->addLayout(textColumn, 1);

    // The close button stays outside cardLayout: updateLayout places it by geometry in the top end
    // corner and reserves 40 px on that side of the card.
    closeButton = new basicinput::Button(card);
    closeButton->setObjectName(QStringLiteral("fluentToastClose"));
    closeButton->setFluentStyle(basicinput::Button::Subtle);
    closeButton->setFluentSize(basicinput::Button::Small);
    closeButton->setFluentLayout(basicinput::Button::IconOnly);
    closeButton->setIconGlyph(QString(QChar(0xE894)), 12, iconFontFamilyName());
    closeButton->setFixedSize(24, 24);
    closeButton->setFocusVisual(true);
    closeButton->setAccessibleName(Toast::tr("Dismiss notification"));
    closeButton->hide();
    QObject::connect(closeButton, &QAbstractButton::clicked, q, [this] {
        // The guard keeps a click during a running dismissal from restarting it with a new reason.
        if (isOpen && !dismissing) q->beginDismiss(Toast::DismissReason::CloseButton);
    });

    // Enabled only while progress is below 1 (see setToastProgress), so a fully shown toast paints
    // without the effect.
    opacityEffect = new QGraphicsOpacityEffect(q);
    opacityEffect->setOpacity(1.0);
    opacityEffect->setEnabled(false);
    q->setGraphicsEffect(opacityEffect);

    // Animates the toastProgress property, so every step passes through setToastProgress.
    presentationAnimation = new QPropertyAnimation(q, "toastProgress", q);
    presentationAnimation->setObjectName(QStringLiteral("fluentToastPresentationAnimation"));
    positionAnimation = new QVariantAnimation(q);
    positionAnimation->setObjectName(QStringLiteral("fluentToastPositionAnimation"));
    // Each step stores the position and moves the widget through applyPosition, which adds the
    // slide offset.
    QObject::connect(positionAnimation, &QVariantAnimation::valueChanged, q, [this](const QVariant& value) {
        currentPosition = value.toPointF();
        q->applyPosition();
    });

    // Single-shot; restartDismissTimer resets it, and hover stops and resumes it.
    dismissTimer = new QTimer(q);
    dismissTimer->setSingleShot(true);
    QObject::connect(dismissTimer, &QTimer::timeout, q, [this] {
        if (isOpen && !dismissing) q->beginDismiss(Toast::DismissReason::TimedOut);
    });
}

// ----- content

QString ToastPrivate::accessibleText() const {
    // An empty title yields the message alone, and both empty yield an empty string.
    if (title.isEmpty()) return message;
    if (message.isEmpty()) return title;
    return title + QStringLiteral(": ") + message;
}

void ToastPrivate::syncAccessibleName() {
    const QString text = accessibleText();
    // Replaced only while the name is empty or still the previous automatic one, so a name the
    // caller set survives title and message changes.
    if (q->accessibleName().isEmpty() || q->accessibleName() == lastAutoAccessibleName) q->setAccessibleName(text);
    lastAutoAccessibleName = text;
}

QString ToastPrivate::actionButtonText() const {
    if (!action) return {};
    // Without an icon text of its own, QAction derives one by dropping the first
    // ampersand of each pair, which would turn "&&" into nothing; such a derived
    // text is passed over for the action's text.
    const QString iconText = action->iconText();
    const bool derived = iconText == qtDerivedIconText(action->text());
    // An icon text of the action's own wins; otherwise the action's text is used, with mnemonics
    // stripped in both cases.
    return withoutMnemonics(iconText.isEmpty() || derived ? action->text() : iconText);
}

void ToastPrivate::syncActionButton() {
    if (!actionButton) return;
    if (action) {
        const QString text = actionButtonText();
        const QIcon actionIcon = action->icon();
        actionButton->setText(text);
        actionButton->setIcon(actionIcon);
        actionButton->setEnabled(action->isEnabled());
        const bool hasIcon = !actionIcon.isNull();
        // IconBefore for text and icon, IconOnly for an icon alone, TextOnly otherwise.
        actionButton->setFluentLayout(!text.isEmpty() && hasIcon ? basicinput::Button::IconBefore
                                      : hasIcon                  ? basicinput::Button::IconOnly
                                                                 : basicinput::Button::TextOnly);
        actionButton->setAccessibleName(text);
        // Hidden when the action is hidden or has neither text nor icon, which also makes
        // actionShown false.
        actionButton->setVisible(action->isVisible() && (!text.isEmpty() || hasIcon));
    } else {
        actionButton->hide();
        actionButton->setText(QString());
        actionButton->setIcon(QIcon());
    }
    // The button's visibility decides mouse transparency and card height, so both are refreshed.
    updateMouseTransparency();
    q->relayout();
}

void ToastPrivate::updateMouseTransparency() {
    // Pointer events pass through to widgets below only when nothing on the toast reacts to the
    // pointer: no hover pause, no shown action and no close button.
    q->setAttribute(Qt::WA_TransparentForMouseEvents, !pauseOnHoverEnabled && !actionShown() && !closable);
}

void ToastPrivate::triggerAction() {
    // Handlers of the action may delete this toast; the guard stops the code from touching it
    // afterwards.
    QPointer<Toast> guard(q);
    if (action && action->isEnabled()) action->activate(QAction::Trigger);
    // The toast dismisses itself after a click even when the action was disabled and not
    // triggered.
    if (guard && isOpen && !dismissing) q->beginDismiss(Toast::DismissReason::ActionInvoked);
}

void ToastPrivate::dropActionConnections() {
    QObject::disconnect(actionChangedConnection);
    QObject::disconnect(actionDestroyedConnection);
}

void ToastPrivate::updateLayout() {
    // Returns when called before build has created the widgets.
    if (!cardLayout || !messageLabel) return;
    const bool shown = actionShown();
    // A title or an action makes the card tall: 16 px vertical margins, top alignment and the full
    // width limit.
    const bool tall = !title.isEmpty() || shown;
    const bool rtl = q->layoutDirection() == Qt::RightToLeft;
    const int vertical = tall ? 16 : 12;
    // 40 px on the end side leaves space for the 24 px close button; RTL mirrors the margins.
    const int closeSide = closable ? 40 : 16;
    cardLayout->setContentsMargins(rtl ? closeSide : 16, vertical, rtl ? 16 : closeSide, vertical);
    const Qt::Alignment align = tall ? Qt::AlignTop : Qt::AlignVCenter;
    cardLayout->setAlignment(badge, align);
    cardLayout->setAlignment(textColumn, align);

    titleLabel->setVisible(!title.isEmpty());
    messageLabel->setVisible(!message.isEmpty());
    messageLabel->setFluentTypography(title.isEmpty() ? Typography::FontRole::BodyStrong : Typography::FontRole::Body);
    messageLabel->setTextColorRole(title.isEmpty() ? 1 : 2);
    actionRow->setVisible(shown);

    int limit = kCardWidthLimit;
    if (QWidget* h = q->host()) {
        const int surface = overlaySurfaceRect(h).width() - placementMargins.left() - placementMargins.right();
        // Example: a 300 px surface with 16 px left and right margins gives a limit of 268.
        limit = std::min(kCardWidthLimit, std::max(1, surface));
    }
    const QMargins m = cardLayout->contentsMargins();
    // Width not available to text; a compact, non-closable card gives 16 + 16 + 12 + 28 = 72.
    const int chrome = m.left() + m.right() + kCardSpacing + kBadgeSize;
    int natural = 0;
    for (textfields::Label* label : {titleLabel, messageLabel}) {
        if (label->isHidden()) continue;
        label->ensurePolished();
        natural = std::max(natural, QFontMetrics(label->font()).size(0, label->text()).width());
    }
    // Compact cards hug their text but never drop below 220: natural text 100 gives max(172, 220)
    // = 220, still capped by limit.
    const int cardWidth = tall ? limit : std::min(limit, std::max(chrome + natural, kMinimumCardWidth));
    const int textWidth = std::max(cardWidth - chrome, 1);

    int counted = 0, sum = 0;
    for (textfields::Label* label : {titleLabel, messageLabel}) {
        const QFontMetrics fm(label->font());
        // Wrapping is turned on only when the text is wider than the column or contains a line
        // break.
        const bool wraps = fm.horizontalAdvance(label->text()) > textWidth || label->text().contains(u'\n');
        label->setWordWrap(wraps);
        label->setFixedWidth(textWidth);
        // The old fixed height is cleared before heightForWidth so it measures freely.
        label->setMinimumHeight(0);
        label->setMaximumHeight(QWIDGETSIZE_MAX);
        const int h = wraps ? label->heightForWidth(textWidth) : fm.height();
        const int fixed = std::max(h, bodyLineHeight());
        label->setFixedHeight(fixed);
        // Hidden labels are still sized but add nothing to the text height.
        if (label->isHidden()) continue;
        ++counted;
        sum += fixed;
    }
    // The 4 px spacing counts only between two visible labels.
    if (counted == 2) sum += kTextSpacing;

    if (shown) {
        // Horizontal padding of the button: 24 px without an icon, icon width plus 32 with one.
        const int allowance = actionButton->icon().isNull() ? 24 : actionButton->iconSize().width() + 32;
        const QFont font = actionButton->font();
        QStringList lines;
        double widest = 0;
        // The button text is wrapped by hand to textWidth minus allowance and set back with
        // explicit newlines; each hard line break starts a separate layout.
        for (const QString& part : actionButtonText().split(u'\n')) {
            QTextLayout textLayout(part, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            textLayout.setTextOption(option);
            textLayout.beginLayout();
            for (QTextLine line = textLayout.createLine(); line.isValid(); line = textLayout.createLine()) {
                line.setLineWidth(std::max(textWidth - allowance, 1));
                lines << part.mid(line.textStart(), line.textLength()).trimmed();
                widest = std::max(widest, line.naturalTextWidth());
            }
            textLayout.endLayout();
            if (part.isEmpty() && lines.isEmpty()) lines << QString();
        }
        actionButton->setText(lines.join(u'\n'));
        const int lineHeight = std::max(QFontMetrics(font).height(), bodyLineHeight());
        // Example: two lines of 20 px give 2 * 20 + 8 = 48; the height is never below 32.
        const int buttonHeight = std::max(lineHeight * int(std::max<qsizetype>(lines.size(), 1)) + 8, 32);
        const int buttonWidth = std::min(textWidth, std::max(int(std::ceil(widest)) + allowance, 32));
        actionButton->setFixedSize(buttonWidth, buttonHeight);
        // A 12 px gap above the button when text is shown; the column's 4 px spacing already
        // supplies part of it, so the margin is 8, and with no text max(0, -4) is 0.
        const int topMargin = std::max(0, (counted > 0 ? 12 : 0) - kTextSpacing);
        actionRowLayout->setContentsMargins(0, topMargin, 0, 0);
        actionRow->setFixedHeight(buttonHeight + topMargin);
        sum += buttonHeight + (counted > 0 ? 12 : 0);
    }

    // Example: a compact card with a single 20 px line gives max(20, 28) + 24 = 52, the fallback
    // height.
    cardSize = QSize(cardWidth, std::max(sum, kBadgeSize) + m.top() + m.bottom());
    card->setFixedSize(cardSize);
    // 24x24 button placed 8 px from the top and the end edge; visualRect mirrors it for RTL.
    closeButton->setGeometry(
        QStyle::visualRect(q->layoutDirection(), QRect(QPoint(0, 0), cardSize), QRect(cardWidth - 32, 8, 24, 24)));
}

void ToastPrivate::applyTheme() {
    const ThemeColors& colors = q->themeColors();
    const bool highContrast = q->effectiveTheme() == Theme::HighContrast;
    const bool dark = q->isDarkTheme();
    cardFillColor = colors.bgLayer;
    // Made fully opaque so the shadow rings drawn under the card area do not show through it.
    cardFillColor.setAlpha(255);
    // Only high contrast draws a card border.
    cardBorderColor = highContrast ? colors.strokeCard : QColor(Qt::transparent);
    // Colours changed, so paintEvent must rebuild the cached surface.
    surfaceCache = QPixmap();

    QColor badgeColor;
    switch (severity) {
        case Toast::Severity::Success:
            badgeColor = colors.systemSuccessBg;
            break;
        case Toast::Severity::Warning:
            badgeColor = colors.systemCautionBg;
            break;
        case Toast::Severity::Error:
            badgeColor = colors.systemCriticalBg;
            break;
        default:
            badgeColor = highContrast ? colors.systemInfoBg : QColor(dark ? "#253D48" : "#EFF6FB");
            break;
    }
    // Gives the badge its severity colour in every theme, plus an 8 px control radius.
    QJsonObject badgeOverrides = sameForThemes({{"bgLayer", themeString(badgeColor)}}, true);
    badgeOverrides.insert("radius", QJsonObject{{"control", 8}});
    badge->setThemeOverrides(badgeOverrides);

    if (highContrast) {
        // In high contrast the action button keeps the plain theme tokens.
        actionButton->setThemeOverrides(QJsonObject());
    } else {
        const QString fill = themeString(dark ? colors.bgLayerAlt : colors.bgCanvas);
        // Strokes are fully transparent, so the action button has no outline.
        const QJsonObject tokens{{"controlDefault", fill},
                                 {"controlSecondary", dark ? "#404040" : "#ECECEC"},
                                 {"controlTertiary", fill},
                                 {"strokeDefault", "#00000000"},
                                 {"strokeDivider", "#00000000"}};
        actionButton->setThemeOverrides(sameForThemes(tokens, false));
    }
    // The close glyph uses the theme's secondary text colour.
    closeButton->setThemeOverrides(sameForThemes({{"textPrimary", themeString(colors.textSecondary)}}, true));

    switch (severity) {
        case Toast::Severity::Success:
            icon->setGlyph(catalogGlyph(QStringLiteral("ic_fluent_checkmark_circle_16_regular")));
            icon->setColor(colors.systemSuccess);
            break;
        case Toast::Severity::Warning:
            icon->setGlyph(QString(QChar(0xE7BA)));
            icon->setColor(colors.systemCaution);
            break;
        case Toast::Severity::Error:
            icon->setGlyph(QString(QChar(0xE783)));
            icon->setColor(colors.systemCritical);
            break;
        default:
            icon->setGlyph(QString(QChar(0xE946)));
            icon->setColor(colors.accentDefault);
            break;
    }
    q->update();
}

// ----- Toast

Toast::Toast(QWidget* parent) : QWidget(parent), d(std::make_unique<ToastPrivate>(this)) {
    // Widgets are built first because every later step uses them; the toast stays hidden until
    // present.
    d->build();
    hide();
    d->syncAccessibleName();
    d->updateMouseTransparency();
    d->applyTheme();
    d->updateLayout();
}

Toast::~Toast() {
    // Dropping this connection keeps stopping the animation during teardown from calling
    // finishDismiss. An open toast is marked closed first so relayoutStack leaves it out and the
    // others close the gap.
    disconnect(d->finishedConnection);
    if (d->isOpen) {
        QWidget* h = d->coordinator ? d->coordinator->host() : parentWidget();
        d->isOpen = false;
        if (h) relayoutStack(h, d->placement);
    }
    d->dropActionConnections();
}

QString Toast::title() const {
    return d->title;
}

void Toast::setTitle(const QString& title) {
    if (title == d->title) return;
    d->title = title;
    // The label is updated here, and relayout then recomputes the card size with it.
    d->titleLabel->setText(title);
    d->titleLabel->setVisible(!title.isEmpty());
    d->messageLabel->setTextColorRole(title.isEmpty() ? 1 : 2);
    relayout();
    d->syncAccessibleName();
    emit titleChanged(title);
}

QString Toast::message() const {
    return d->message;
}

void Toast::setMessage(const QString& message) {
    if (message == d->message) return;
    d->message = message;
    d->messageLabel->setText(message);
    relayout();
    d->syncAccessibleName();
    emit messageChanged(message);
}

Toast::Severity Toast::severity() const {
    return d->severity;
}

void Toast::setSeverity(Severity severity) {
    if (severity == d->severity) return;
    d->severity = severity;
    d->applyTheme();
    emit severityChanged(severity);
}

Toast::Placement Toast::placement() const {
    return d->placement;
}

void Toast::setPlacement(Placement placement) {
    if (placement == d->placement) return;
    const Placement old = d->placement;
    d->placement = placement;
    // While open, both stacks restack: the old one closes the gap and the new one takes this toast
    // in.
    if (QWidget* h = host(); h && d->isOpen) {
        relayoutStack(h, old);
        relayoutStack(h, placement);
    } else {
        reposition(false);
    }
    emit placementChanged(placement);
}

QMargins Toast::placementMargins() const {
    return d->placementMargins;
}

void Toast::setPlacementMargins(const QMargins& margins) {
    // Negative margins are clamped to 0.
    const QMargins v(std::max(0, margins.left()), std::max(0, margins.top()), std::max(0, margins.right()),
                     std::max(0, margins.bottom()));
    if (v == d->placementMargins) return;
    d->placementMargins = v;
    relayout();
    emit placementMarginsChanged(v);
}

int Toast::duration() const {
    return d->duration;
}

void Toast::setDuration(int durationMs) {
    const int v = std::max(0, durationMs);
    if (v == d->duration) return;
    d->duration = v;
    // An open toast restarts with the new full duration.
    if (d->isOpen) restartDismissTimer();
    emit durationChanged(v);
}

bool Toast::animationEnabled() const {
    return d->animationEnabled;
}

void Toast::setAnimationEnabled(bool enabled) {
    if (enabled == d->animationEnabled) return;
    d->animationEnabled = enabled;
    // Handlers of the signal may delete the toast. When animation is turned off, running
    // animations jump to their end so they finish now, and a running hide completes through
    // finishDismiss.
    QPointer<Toast> guard(this);
    emit animationEnabledChanged(enabled);
    if (!guard || enabled) return;
    if (d->positionAnimation->state() == QAbstractAnimation::Running)
        d->positionAnimation->setCurrentTime(d->positionAnimation->duration());
    if (guard && d->presentationAnimation->state() == QAbstractAnimation::Running)
        d->presentationAnimation->setCurrentTime(d->presentationAnimation->duration());
}

QAction* Toast::action() const {
    return d->action;
}

void Toast::setAction(QAction* action) {
    if (action == d->action) return;
    // The old action's connections go first so its changes no longer reach the button.
    d->dropActionConnections();
    d->action = action;
    if (action) {
        d->actionChangedConnection = connect(action, &QAction::changed, this, [this] { d->syncActionButton(); });
        // A destroyed action clears the pointer and hides the button.
        d->actionDestroyedConnection = connect(action, &QObject::destroyed, this, [this] {
            d->action = nullptr;
            d->dropActionConnections();
            d->syncActionButton();
            emit actionChanged(nullptr);
        });
    }
    d->syncActionButton();
    emit actionChanged(d->action);
}

bool Toast::closable() const {
    return d->closable;
}

void Toast::setClosable(bool closable) {
    if (closable == d->closable) return;
    d->closable = closable;
    // The close button changes mouse transparency and the card's end margin.
    d->closeButton->setVisible(closable);
    d->updateMouseTransparency();
    relayout();
    emit closableChanged(closable);
}

bool Toast::pauseOnHoverEnabled() const {
    return d->pauseOnHoverEnabled;
}

void Toast::setPauseOnHoverEnabled(bool enabled) {
    if (enabled == d->pauseOnHoverEnabled) return;
    d->pauseOnHoverEnabled = enabled;
    // Turning the pause off while paused restarts the timer with the time that was left.
    if (!enabled && d->dismissPaused) {
        d->dismissPaused = false;
        if (d->isOpen && d->remainingMs > 0) d->dismissTimer->start(d->remainingMs);
    }
    d->updateMouseTransparency();
    emit pauseOnHoverEnabledChanged(enabled);
}

QString Toast::updateKey() const {
    return d->updateKey;
}

void Toast::setUpdateKey(const QString& key) {
    if (key == d->updateKey) return;
    d->updateKey = key;
    emit updateKeyChanged(key);
}

bool Toast::isOpen() const {
    return d->isOpen;
}

double Toast::toastProgress() const {
    return d->toastProgress;
}

void Toast::setToastProgress(double progress) {
    // Clamps to [0, 1]; NaN fails p >= 0 and becomes 0.
    double p = progress > 1.0 ? 1.0 : progress;
    if (!(p >= 0.0)) p = 0.0;
    d->toastProgress = p;
    // While presenting, the offset shrinks linearly: starting at progress 0 with offset -12,
    // progress 0.5 gives -6. While hiding the offset is left as it was.
    if (qFuzzyCompare(p, 1.0))
        d->slideOffset = 0.0;
    else if (d->presentingForward && d->animationStartProgress < 1.0)
        d->slideOffset = (1.0 - p) * d->animationStartOffset / (1.0 - d->animationStartProgress);
    d->opacityEffect->setEnabled(p < 1.0);
    d->opacityEffect->setOpacity(p);
    applyPosition();
}

bool Toast::deleteWhenDismissed() const {
    return d->deleteWhenDismissed;
}

void Toast::setDeleteWhenDismissed(bool on) {
    // Read only by finishDismiss, which deletes the toast later once it is closed.
    d->deleteWhenDismissed = on;
}

QSize Toast::cardSizeForTesting() const {
    return d->cardSize;
}

basicinput::Button* Toast::closeButtonForTesting() const {
    return d->closeButton;
}

basicinput::Button* Toast::actionButtonForTesting() const {
    return d->actionButton;
}

QTimer* Toast::dismissTimerForTesting() const {
    return d->dismissTimer;
}

QVariantAnimation* Toast::positionAnimationForTesting() const {
    return d->positionAnimation;
}

Toast::DismissReason Toast::dismissReasonForTesting() const {
    return d->dismissReason;
}

int Toast::remainingMsForTesting() const {
    return d->remainingMs;
}

QSize Toast::sizeHint() const {
    // Example: the fallback 220x52 card gives a 252x84 widget.
    const QSize card = d->cardSize.isValid() ? d->cardSize : kFallbackCardSize;
    return card + QSize(2 * kShadowRoom, 2 * kShadowRoom);
}

QSize Toast::minimumSizeHint() const {
    return sizeHint();
}

void Toast::relayout() {
    d->updateLayout();
    // An open toast's height moves its neighbours, so the whole stack repositions with animation;
    // otherwise only this toast moves, without animation.
    if (QWidget* h = host(); h && d->isOpen)
        relayoutStack(h, d->placement);
    else
        reposition(false);
}

void Toast::onThemeChanged() {
    d->applyTheme();
    d->titleLabel->onThemeChanged();
    d->messageLabel->onThemeChanged();
    d->icon->onThemeChanged();
    d->actionButton->onThemeChanged();
    d->closeButton->onThemeChanged();
    // Theme changes can alter fonts and thus sizes, so the layout is recomputed after the children
    // restyle.
    d->updateLayout();
    if (QWidget* h = host(); h && d->isOpen)
        relayoutStack(h, d->placement);
    else
        reposition(false);
}

// ----- presenting and dismissing

void Toast::present(QWidget* host) {
    // A null host is ignored.
    if (!host) return;
    // Presenting again on the same host only refreshes: a running hide turns back toward 1, the
    // timer restarts and updated is emitted instead of presented.
    if (d->isOpen && this->host() == host) {
        if (d->dismissing) {
            disconnect(d->finishedConnection);
            d->dismissing = false;
            d->dismissReason = DismissReason::Programmatic;
            animateProgress(1.0);
        }
        restartDismissTimer();
        emit updated();
        return;
    }
    QPointer<Toast> guard(this);
    // Handlers of the dismissal signals may delete this toast; the guard returns if they do.
    if (d->isOpen) finishDismiss();  // open on another host: close there first
    if (!guard) return;

    // A toast with the same update key takes over that toast's place in the stack.
    QPointer<Toast> replaced;
    if (!d->updateKey.isEmpty()) {
        // Only direct children of the host count, the same set openToastsOn uses.
        for (Toast* other : host->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
            if (other != this && other->isOpen() && other->updateKey() == d->updateKey) {
                replaced = other;
                break;
            }
        }
    }
    // A replacement reuses the evicted toast's key and so keeps its slot; any other present gets a
    // new, larger key.
    const QVariant key = replaced ? replaced->property(kStackOrderProperty) : QVariant(nextStackKey());
    if (replaced) {
        // The old toast leaves at once, its own settings untouched, so it animates
        // as before when presented again; this one takes its placement openly.
        const Placement placement = replaced->placement();
        // Without animation, finishDismiss runs before this call returns, so the old toast leaves
        // the stack before this one joins it.
        replaced->beginDismiss(DismissReason::Evicted, false);
        if (!guard) return;
        setPlacement(placement);
        if (!guard) return;
    }

    // Attaching first makes host() valid for the restacking below.
    d->coordinator->attachToHost(host);
    setProperty(kStackOrderProperty, key);
    d->isOpen = true;
    d->dismissing = false;
    emit isOpenChanged(true);
    if (!guard) return;
    d->positioned = false;
    d->presentingForward = true;
    // A replacement fades in at its place without sliding.
    d->slideOffset = replaced ? 0.0 : (isTop(d->placement) ? -kPresentSlide : kPresentSlide);
    // positioned is false, so this moves nothing; relayoutStack then places this toast directly
    // and animates the others to their new slots.
    setToastProgress(0.0);
    show();
    relayoutStack(host, d->placement);
    animateProgress(1.0);
    restartDismissTimer();
    if (replaced)
        emit updated();
    else
        emit presented();
}

void Toast::dismiss() {
    dismissWithReason(DismissReason::Programmatic);
}

void Toast::dismissWithReason(DismissReason reason) {
    if (d->isOpen && !d->dismissing) beginDismiss(reason);
}

Toast* Toast::showMessage(QWidget* host, const QString& title, const QString& message, Severity severity) {
    // Returns null for a null host; otherwise the toast is a child of the host and deletes itself
    // after dismissal.
    if (!host) return nullptr;
    auto* toast = new Toast(host);
    toast->setProperty(kManagedProperty, true);
    toast->setDeleteWhenDismissed(true);
    toast->setTitle(title);
    toast->setMessage(message);
    toast->setSeverity(severity);
    toast->present(host);
    return toast;
}

void Toast::beginDismiss(DismissReason reason, bool animated) {
    d->dismissing = true;
    d->dismissReason = reason;
    // The timer and pause state are cleared so no timeout can follow the dismissal.
    d->dismissTimer->stop();
    d->dismissPaused = false;
    d->remainingMs = 0;
    // With animation off, or when called with animated false, the dismissal completes at once.
    if (animated && d->animationEnabled) {
        animateProgress(0.0);
    } else {
        d->presentationAnimation->stop();
        finishDismiss();
    }
}

void Toast::finishDismiss() {
    // A toast that is already closed and hidden returns, so a second call does nothing.
    if (!d->isOpen && !isVisible()) return;
    disconnect(d->finishedConnection);
    d->presentationAnimation->stop();
    d->positionAnimation->stop();
    d->dismissTimer->stop();
    d->dismissing = false;
    d->dismissPaused = false;
    d->remainingMs = 0;
    hide();

    // The host is captured before detaching so the remaining stack can still be relaid out.
    QPointer<QWidget> h = host();
    const Placement placement = d->placement;
    d->coordinator->detachHost();

    const bool wasOpen = d->isOpen;
    const DismissReason reason = d->dismissReason;
    // Reset so the next dismissal starts from Programmatic again.
    d->dismissReason = DismissReason::Programmatic;
    d->isOpen = false;
    d->positioned = false;

    // Each emission may delete the toast; every step checks the guard first.
    QPointer<Toast> guard(this);
    if (wasOpen) emit isOpenChanged(false);
    if (!guard) return;
    emit dismissed();
    if (!guard) return;
    emit dismissedWithReason(reason);
    if (!guard) return;
    if (h) relayoutStack(h, placement);
    // Deletes only if no handler presented the toast again.
    if (d->deleteWhenDismissed && !d->isOpen) deleteLater();
}

void Toast::animateProgress(double target) {
    d->presentationAnimation->stop();
    disconnect(d->finishedConnection);
    const double progress = d->toastProgress;
    // Both sides are offset by 1.0 because qFuzzyCompare does not match values near zero. Already
    // at the target, progress is set directly, and a target of 0 finishes the dismissal at once.
    if (qFuzzyCompare(1.0 + target, 1.0 + progress)) {
        setToastProgress(target);
        if (std::abs(target) <= 1e-12) finishDismiss();
        return;
    }
    // Direction selects the rate and easing: ease-out cubic on the way in, ease-in quint on the
    // way out.
    d->presentingForward = target > progress;
    d->animationStartProgress = progress;
    d->animationStartOffset = d->slideOffset;
    d->presentationAnimation->setStartValue(progress);
    d->presentationAnimation->setEndValue(target);
    const int duration = std::max(
        1, int(std::lround(std::abs(target - progress) * (d->presentingForward ? kShowMsPerUnit : kHideMsPerUnit))));
    const MotionTokens tokens = motionTokens();
    d->presentationAnimation->setEasingCurve(d->presentingForward ? tokens.easeOutCubic : tokens.easeInQuint);
    // Only a hide links finished to finishDismiss; a show ends with the toast open.
    if (std::abs(target) <= 1e-12)
        d->finishedConnection =
            connect(d->presentationAnimation, &QAbstractAnimation::finished, this, [this] { finishDismiss(); });
    startAnimation(d->presentationAnimation, duration, d->animationEnabled && isVisible());
}

void Toast::restartDismissTimer() {
    d->dismissTimer->stop();
    // remainingMs is reset to the full duration even when no timer starts.
    d->remainingMs = d->duration;
    d->dismissPaused = false;
    // A closed toast or a zero duration starts no timer.
    if (!d->isOpen || d->duration <= 0) return;
    // When the pointer is already over the toast, it stays paused and leaveEvent starts the timer
    // with remainingMs.
    if (d->pauseOnHoverEnabled && testAttribute(Qt::WA_UnderMouse)) {
        d->dismissPaused = true;
        return;
    }
    d->dismissTimer->start(d->duration);
}

void Toast::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Does nothing while already paused, so re-entering does not overwrite the saved time.
    if (!d->pauseOnHoverEnabled || !d->isOpen || d->dismissPaused) return;
    if (d->dismissTimer->isActive())
        // A coarse timer may report a little more than it was started with.
        d->remainingMs = std::clamp(d->dismissTimer->remainingTime(), 1, std::max(1, d->dismissTimer->interval()));
    else if (d->remainingMs < 1)
        d->remainingMs = d->duration;
    d->dismissTimer->stop();
    d->dismissPaused = true;
}

void Toast::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!d->pauseOnHoverEnabled || !d->dismissPaused) return;
    d->dismissPaused = false;
    // Resumes only an open toast with time left.
    if (d->isOpen && d->remainingMs > 0) d->dismissTimer->start(d->remainingMs);
}

void Toast::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    d->positionAnimation->stop();
    // A hidden toast snaps to its target so the next show starts there.
    d->currentPosition = d->targetPositionCache;
    // Ending a running presentation animation completes it, and a hide in progress then finishes
    // through finishDismiss.
    if (d->presentationAnimation->state() == QAbstractAnimation::Running)
        d->presentationAnimation->setCurrentTime(d->presentationAnimation->duration());
}

void Toast::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Direction changes mirror the card margins and the close button position.
    if (event->type() == QEvent::LayoutDirectionChange && d->cardLayout) relayout();
}

// ----- painting

void Toast::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const QSize wanted(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // The cache is rebuilt only when the device-pixel size or the ratio changes.
    if (d->surfaceCache.size() != wanted || !qFuzzyCompare(d->surfaceCache.devicePixelRatio(), ratio)) {
        QPixmap cache(wanted);
        cache.setDevicePixelRatio(ratio);
        cache.fill(Qt::transparent);
        QPainter p(&cache);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF cardRect = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
        // High contrast draws no shadow.
        if (effectiveTheme() != Theme::HighContrast) {
            const ToastSurfaceLayer layers[] = {{0, 8, 24, -8, Qt::black, 0.18}, {0, 2, 6, -1, Qt::black, 0.10}};
            for (const ToastSurfaceLayer& layer : layers) {
                const QRectF base = cardRect.adjusted(-layer.spread, -layer.spread, layer.spread, layer.spread);
                const int half = layer.blur / 2;
                const int steps = half > 0 ? half : 1;
                for (int i = 0; i < steps; ++i) {
                    QColor c = layer.color;
                    // Each layer draws blur/2 rings, each one pixel larger, with alpha falling
                    // linearly: the first layer starts at 0.18 * 2 / 13, about 0.028, and the
                    // second at 0.10 * 2 / 4 = 0.05. Overlapping rings darken toward the card.
                    c.setAlphaF(std::clamp((1.0 - double(i) / steps) * layer.opacity * 2.0 / (half + 1), 0.0, 1.0));
                    p.setBrush(c);
                    const double radius = i + layer.spread + kCardRadius;
                    p.drawRoundedRect(base.adjusted(-i, -i, i, i).translated(layer.xOffset, layer.yOffset), radius,
                                      radius);
                }
            }
        }
        // The card surface is painted over the shadows.
        paintSurface(&p, cardRect, {d->cardFillColor, d->cardBorderColor, 1.0, kCardRadius});
        p.end();
        d->surfaceCache = cache;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, d->surfaceCache);
}

// ----- stacking and placement

QWidget* Toast::host() const {
    return d->coordinator ? d->coordinator->host() : nullptr;
}

QList<Toast*> Toast::openToastsOn(QWidget* host, Placement placement) {
    // Returns an empty list for a null host.
    QList<Toast*> stack;
    if (!host) return stack;
    for (Toast* toast : host->findChildren<Toast*>(Qt::FindDirectChildrenOnly))
        if (toast->isOpen() && toast->placement() == placement) stack.append(toast);
    // Ascending by stack key; a toast without the property converts to 0 and sorts first.
    std::sort(stack.begin(), stack.end(), [](const Toast* a, const Toast* b) {
        return a->property(kStackOrderProperty).toULongLong() < b->property(kStackOrderProperty).toULongLong();
    });
    return stack;
}

void Toast::relayoutStack(QWidget* host, Placement placement) {
    for (Toast* toast : openToastsOn(host, placement)) toast->reposition(true);
}

QPoint Toast::targetPosition() const {
    QWidget* h = host();
    if (!h) return pos();
    const QRect r = overlaySurfaceRect(h);
    // Card size without the shadow room.
    const int w = std::max(0, width() - 2 * kShadowRoom);
    const int hgt = std::max(0, height() - 2 * kShadowRoom);
    int stackOffset = 0;
    // The offset sums the heights of earlier toasts plus an 8 px gap each: two 52 px cards give
    // 120.
    for (const Toast* toast : openToastsOn(h, d->placement)) {
        if (toast == this) break;
        const QSize card = toast->d->cardSize.isValid() ? toast->d->cardSize : kFallbackCardSize;
        stackOffset += card.height() + kStackGap;
    }
    const QMargins& m = d->placementMargins;
    const bool rtl = h->layoutDirection() == Qt::RightToLeft;
    const int startX = r.left() + m.left();
    // r.right() + 1 is the exclusive right edge, so endX places the card's right side flush with
    // the right margin.
    const int endX = r.right() + 1 - m.right() - w;
    int x = startX;
    switch (d->placement) {
        case Placement::TopStart:
        case Placement::BottomStart:
            // Start and End swap sides in RTL.
            x = rtl ? endX : startX;
            break;
        case Placement::TopEnd:
        case Placement::BottomEnd:
            x = rtl ? startX : endX;
            break;
        default:
            // Centred cards stay inside the margins and fall back to the start edge when the
            // surface is narrower than the card.
            x = endX < startX ? startX : std::clamp(r.center().x() - w / 2, startX, endX);
            break;
    }
    const int y =
        isTop(d->placement) ? r.top() + m.top() + stackOffset : r.bottom() + 1 - m.bottom() - stackOffset - hgt;
    // Subtracting the shadow room puts the card itself, not the widget, at x and y.
    return {x - kShadowRoom, y - kShadowRoom};
}

void Toast::reposition(bool animated) {
    // A toast without a host is not moved.
    if (!host()) return;
    d->updateLayout();
    bool resized = false;
    if (size() != sizeHint()) {
        resize(sizeHint());
        resized = true;
    }
    // The layout is given the full rect by hand because its size constraint is off.
    if (QLayout* l = layout()) l->setGeometry(rect());
    const QPoint target = targetPosition();
    const bool fullMotion = MotionPolicy::instance()->mode() == MotionPolicy::Mode::Full;
    // Motion is animated only for a visible, already placed toast that kept its size, with
    // animation enabled and full motion; otherwise it jumps and counts as placed.
    if (animated && !resized && d->positioned && isVisible() && d->animationEnabled && fullMotion) {
        if (target != d->targetPositionCache) {
            d->positionAnimation->stop();
            d->targetPositionCache = target;
            d->positionAnimation->setStartValue(d->currentPosition);
            d->positionAnimation->setEndValue(QPointF(target));
            d->positionAnimation->setEasingCurve(motionTokens().easeOutCubic);
            startAnimation(d->positionAnimation, kMoveMs, d->animationEnabled);
        }
    } else {
        d->positioned = true;
        d->positionAnimation->stop();
        d->currentPosition = target;
        d->targetPositionCache = target;
        applyPosition();
    }
    // Each reposition raises an open toast above the host's other children.
    if (d->isOpen) d->coordinator->raise();
}

void Toast::applyPosition() {
    if (!d->positioned) return;
    // The slide offset applies only with animation enabled and full motion, so reduced motion
    // presents with fading alone.
    const bool slide = d->animationEnabled && MotionPolicy::instance()->mode() == MotionPolicy::Mode::Full;
    move(roundToInt(d->currentPosition.x()), roundToInt(d->currentPosition.y() + (slide ? d->slideOffset : 0.0)));
}

}  // namespace fluent::status_info
