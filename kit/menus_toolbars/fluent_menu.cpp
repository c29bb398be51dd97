/*
 * Paints a QMenu entirely by hand while QMenu keeps positioning, keyboard navigation and action
 * geometry. sizeHint widens the menu to fit icon, text, shortcut and chevron columns measured from
 * the visible actions, and paintEvent draws each row into the rect QMenu gives it. Theme changes
 * rewrite a style sheet whose item padding and separator height make QMenu's own layout match the
 * painted rows. On show, the window is shifted so the surface rather than the shadow margin meets
 * the anchor, and the native menu animation is turned off for that show. Translucent menus fade
 * and reveal through m_entranceProgress, and opaque menus get a rounded mask instead. Triggering a
 * leaf action hides every QMenu up the parent chain.
 */
#include "kit/menus_toolbars/fluent_menu.h"

#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>

#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"

namespace fluent::menus_toolbars {

namespace {

// Dynamic property flag that is set while this menu has turned the application-wide menu animation
// off and still has to turn it back on.
constexpr char kRestoreNativeAnimations[] = "_fluent_restoreNativeMenuAnimations";
// Object name that lets showEvent find and replace an entrance animation left running from an
// earlier show.
constexpr char kEntranceAnimationName[] = "fluentMenuEntranceAnimation";
// Icon-font glyph drawn in the icon column of checked rows.
const QChar kCheckGlyph(0xE73E);
// Icon-font glyph drawn at the trailing edge of rows that open a submenu.
const QChar kChevronGlyph(0xE974);

// A painted row is a visible action that is not a separator. Hidden actions take no space, and
// separators are drawn as lines.
bool isRow(const QAction* action) {
    return action && action->isVisible() && !action->isSeparator();
}

// Takes the larger of ink width and advance, so a column sized from this does not clip glyphs that
// overhang their advance.
int textWidth(const QFontMetrics& fm, const QString& text) {
    return std::max(fm.boundingRect(text).width(), fm.horizontalAdvance(text));
}

}  // namespace

// A shortcutText property made only of whitespace counts as absent. Example: text "Save\tCtrl+S"
// with no shortcut set yields "Ctrl+S"; once a shortcut is set, it wins over the tab part.
QString actionShortcutText(const QMenu*, const QAction* action) {
    if (!action || action->isSeparator()) return {};
    const QVariant explicitText = action->property("shortcutText");
    if (explicitText.isValid() && !explicitText.toString().trimmed().isEmpty())
        return explicitText.toString().trimmed();
    if (!action->shortcut().isEmpty()) return action->shortcut().toString(QKeySequence::NativeText);
    const QString text = action->text();
    const int tab = text.indexOf(u'\t');
    return tab < 0 ? QString() : text.mid(tab + 1).trimmed();
}

FluentMenu::FluentMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    init();
}

FluentMenu::FluentMenu(QWidget* parent) : QMenu(parent) {
    init();
}

FluentMenu::~FluentMenu() = default;

void FluentMenu::init() {
    // Replaces the window type with a frameless popup and drops the platform shadow, because
    // paintEvent draws its own on translucent surfaces.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Popup | Qt::FramelessWindowHint |
                   Qt::NoDropShadowWindowHint);
    // Translucent and opaque-paint are set as opposites. A translucent window can show the painted
    // shadow through alpha; an opaque one relies on paintEvent filling every pixel with bgLayer.
    setAttribute(Qt::WA_TranslucentBackground, m_translucentSurface);
    setAttribute(Qt::WA_OpaquePaintEvent, !m_translucentSurface);
    setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    // Margins equal to the shadow margin keep QMenu's action geometry inside the painted surface.
    // onThemeChanged then adds the vertical inset.
    setContentsMargins(shadowMargin(), shadowMargin(), shadowMargin(), shadowMargin());
    // Runs just before each show, so the platform menu animation is off while this menu appears.
    connect(this, &QMenu::aboutToShow, this, &FluentMenu::suppressNativeAnimation);
    applyFont();
    onThemeChanged();
}

void FluentMenu::applyFont() {
    QFont font = typographyFont(typography(m_fontStyle));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    QWidget::setFont(font);
}

// Signals only on a real change. onThemeChanged re-applies the font and remeasures the menu.
void FluentMenu::setFontStyle(Typography::FontRole role) {
    if (m_fontStyle == role) return;
    m_fontStyle = role;
    onThemeChanged();
    emit fontStyleChanged();
}

// The style sheet paints nothing. It feeds QMenu the item padding (top and bottom) and the
// separator height that it uses to lay out action geometry, which paintEvent then fills.
void FluentMenu::writeStyleSheet() {
    setStyleSheet(QStringLiteral("QMenu { background-color: transparent; border: 0px; padding: 0px; }"
                                 "QMenu::item { background-color: transparent; padding: %1px 0px; margin: 0px; }"
                                 "QMenu::separator { height: %2px; }")
                      .arg(m_itemPadding)
                      .arg(m_separatorHeight));
}

// Clamps before writing: padding below 1 becomes 0, and separator heights below 2 become 1.
// Example: (-3, 0) stores 0 and 1.
void FluentMenu::applyItemMetrics(int padding, int separatorHeight) {
    m_itemPadding = padding < 1 ? 0 : padding;
    m_separatorHeight = separatorHeight < 2 ? 1 : separatorHeight;
    writeStyleSheet();
}

void FluentMenu::onThemeChanged() {
    applyFont();
    const SpacingTokens s = spacingTokens();
    // Vertical margins add spacing8 above the first row and below the last, on top of the shadow
    // margin. showEvent uses the same spacing8 when it offsets the window.
    setContentsMargins(shadowMargin(), shadowMargin() + s.spacing8, shadowMargin(), shadowMargin() + s.spacing8);
    // These token-derived metrics replace whatever applyItemMetrics stored before. Separators
    // become spacing9 + 1 high, never below 1.
    m_itemPadding = std::max(0, s.spacing7);
    m_separatorHeight = std::max(1, s.spacing9 + 1);
    writeStyleSheet();
    // The minimum width follows the computed hint, so QMenu cannot size the window narrower than
    // the painted columns.
    setMinimumWidth(sizeHint().width());
    applyMask();
    updateGeometry();
    update();
}

bool FluentMenu::hasIconColumn() const {
    for (const QAction* a : actions())
        if (isRow(a) && (a->isCheckable() || !a->icon().isNull())) return true;
    return false;
}

bool FluentMenu::hasSubmenuColumn() const {
    for (const QAction* a : actions())
        if (isRow(a) && a->menu()) return true;
    return false;
}

// The icon column is spacing12 wide when any row is checkable or has an icon, and 0 otherwise.
int FluentMenu::iconColumnWidth() const {
    return hasIconColumn() ? spacingTokens().spacing12 : 0;
}

int FluentMenu::chevronColumnWidth() const {
    // Without submenus, the chevron column still keeps 8 px of trailing room.
    return hasSubmenuColumn() ? spacingTokens().spacing12 : 8;
}

int FluentMenu::shortcutColumnWidth() const {
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QAction* a : actions())
        if (isRow(a)) widest = std::max(widest, textWidth(fm, actionShortcutText(this, a)));
    // The widest shortcut text plus 6 px, or 0 when no row has one. sizeHint and paintEvent add a
    // spacing11 gap in front of it.
    return widest < 1 ? 0 : widest + 6;
}

// Example: "Save &&As&...\tCtrl+S" becomes "Save &As...". The tab part is cut, "&&" becomes "&",
// and a lone "&" is dropped, a trailing one included.
QString FluentMenu::visibleActionText(const QString& text) {
    const QString head = text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
    QString out;
    out.reserve(head.size());
    for (int i = 0; i < head.size(); ++i) {
        if (head.at(i) == u'&') {
            if (i + 1 < head.size() && head.at(i + 1) == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += head.at(i);
    }
    return out;
}

QRect FluentMenu::rowRect(QAction* action) const {
    // Keeps QMenu's vertical placement of the action but spans the whole surface between the
    // shadow margins, whatever horizontal extent QMenu computed.
    QRect r = actionGeometry(action);
    r.setLeft(shadowMargin());
    r.setWidth(width() - 2 * shadowMargin());
    return r;
}

QRect FluentMenu::shortcutRect(QAction* action) const {
    // The column is right-aligned, ending before the chevron column and spacing0 of padding, and
    // is clamped so it never starts left of the row. It is empty when the action has no geometry
    // yet, has no shortcut text, or no row has any shortcut.
    const int w = shortcutColumnWidth();
    if (actionGeometry(action).isEmpty() || actionShortcutText(this, action).isEmpty() || w <= 0) return {};
    const QRect row = rowRect(action);
    const int x = std::max(row.left(), row.right() + 1 - spacingTokens().spacing0 - chevronColumnWidth() - w);
    return {x, row.top(), w, row.height()};
}

QSize FluentMenu::sizeHint() const {
    // Width adds up the icon column, spacing0 + spacing8 on each side, the widest text plus 2, the
    // chevron column and the shortcut column with its gap. Example with icon 0, spacing0 12,
    // spacing8 4, text 100, chevron 8 and no shortcuts: 0 + 32 + 102 + 8 = 142, and then twice the
    // shadow margin.
    const QSize base = QMenu::sizeHint();
    const SpacingTokens sp = spacingTokens();
    int s = shortcutColumnWidth();
    if (s > 0) s += sp.spacing11;
    const QFontMetrics fm(font());
    int t = 0;
    for (const QAction* a : actions())
        if (isRow(a)) t = std::max(t, textWidth(fm, visibleActionText(a->text())));
    const int width =
        iconColumnWidth() + 2 * (sp.spacing0 + sp.spacing8) + (t > 0 ? t + 2 : 0) + chevronColumnWidth() + s;
    // A row is at least 24 px tall, and at least its text height (16 px minimum) plus padding
    // above and below. Wherever QMenu's own hint is larger, in either direction, it wins.
    const int rowHeight = std::max(24, std::max(fm.height(), 16) + 2 * m_itemPadding);
    const QMargins m = contentsMargins();
    int height = m.top() + m.bottom();
    for (const QAction* a : actions()) {
        if (!a->isVisible()) continue;
        height += a->isSeparator() ? m_separatorHeight : rowHeight;
    }
    return {std::max(base.width(), width + 2 * shadowMargin()), std::max(base.height(), height)};
}

void FluentMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors& c = themeColors();
    // Source mode replaces the pixels, clearing them to transparent (or to bgLayer when opaque)
    // instead of blending over the previous frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), m_translucentSurface ? QColor(Qt::transparent) : c.bgLayer);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // On translucent menus, everything drawn after the clear fades in with the entrance progress.
    painter.setOpacity(m_translucentSurface ? std::clamp(m_entranceProgress, 0.0, 1.0) : 1.0);

    QRect used;
    for (QAction* a : actions())
        if (a->isVisible()) used |= actionGeometry(a);
    // If no visible action has geometry yet, only the cleared background is shown; completeLayout
    // repaints once the rows exist.
    if (used.isEmpty()) return;

    const QRect surface = m_surface.surfaceRect();
    const RadiusTokens radii = radiusTokens();
    const int r = radii.overlay;
    if (m_translucentSurface) {
        // During the entrance the window is revealed from the top down. Example: at progress 0.4,
        // a 300 px tall menu shows its top 120 px.
        if (m_entranceProgress < 1.0) painter.setClipRect(QRectF(0, 0, width(), height() * m_entranceProgress));
        m_surface.paintShadow(&painter, QRectF(surface), elevationSpec(3), r);
    }
    // save/restore limits the rounded clip to the surface and rows, while the shadow painted
    // before it lies outside that clip.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(surface), r, r);
    painter.setClipPath(clip, Qt::IntersectClip);
    paintSurface(&painter, QRectF(surface), {c.bgLayer, c.strokeCard, 1.0, double(r)});

    const SpacingTokens sp = spacingTokens();
    const int k = sp.spacing8;
    const int ic = iconColumnWidth();
    const int cc = chevronColumnWidth();
    const int scw = shortcutColumnWidth();
    const int s = scw > 0 ? scw + sp.spacing11 : 0;
    const QFontMetrics fm(font());
    painter.setFont(font());
    for (QAction* a : actions()) {
        if (!a->isVisible()) continue;
        const QRect row = rowRect(a);
        if (!row.intersects(surface)) continue;
        if (a->isSeparator()) {
            painter.setPen(QPen(c.strokeDivider, 1));
            const double y = row.top() + row.height() / 2.0;
            painter.drawLine(QPointF(row.left() + k, y), QPointF(row.right() - k, y));
            continue;
        }
        const bool enabled = a->isEnabled();
        // Checked rows and the active row share one pill, inset spacing8 from the sides and 1 px
        // top and bottom. Disabled rows never get one.
        if (enabled && (a->isChecked() || a == activeAction())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.subtleSecondary);
            painter.drawRoundedRect(QRectF(row.adjusted(k, 1, -k, -1)), radii.control, radii.control);
        }
        const QColor text = enabled ? c.textPrimary : c.textDisabled;
        const QColor secondary = enabled ? c.textSecondary : c.textDisabled;
        // Centres the font's line box vertically in the row and turns that into a baseline for
        // drawText.
        const int baseline = row.top() + (row.height() - fm.height()) / 2 + fm.ascent();
        if (ic > 0) {
            const QRect box(row.left() + k, row.top() + (row.height() - ic) / 2, ic, ic);
            // A check mark takes the place of the icon. A checkable row that is unchecked and has
            // no icon leaves the column blank.
            if (a->isCheckable() && a->isChecked()) {
                painter.setPen(text);
                drawIconGlyph(&painter, QRectF(box), QString(kCheckGlyph), 12, Qt::AlignCenter);
            } else if (!a->icon().isNull()) {
                // Icons are drawn at most 16 px square and centred in the column box. The active
                // row uses the Active mode, and checked state picks the On image.
                const int side = std::min({box.width(), box.height(), 16});
                const QRect iconRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side,
                                     side);
                const QIcon::Mode mode = !enabled              ? QIcon::Disabled
                                         : a == activeAction() ? QIcon::Active
                                                               : QIcon::Normal;
                a->icon().paint(&painter, iconRect, Qt::AlignCenter, mode, a->isChecked() ? QIcon::On : QIcon::Off);
            }
        }
        const int x = row.left() + ic + sp.spacing0;
        // The caption is skipped when its start would lie past the room left before the shortcut
        // and chevron columns.
        if (x <= row.right() - s - cc - sp.spacing0) {
            painter.setPen(text);
            painter.drawText(QPoint(x, baseline), visibleActionText(a->text()));
        }
        const QRect sr = shortcutRect(a);
        if (!sr.isEmpty()) {
            const QString shortcut = actionShortcutText(this, a);
            painter.setPen(secondary);
            // Right-aligned inside the shortcut column, 5 px in from its right edge, on the same
            // baseline as the caption.
            painter.drawText(QPoint(sr.right() - 5 - fm.horizontalAdvance(shortcut), baseline), shortcut);
        }
        if (a->menu()) {
            const int box = sp.spacing12;
            const QRect chevron(row.right() + 1 - sp.spacing0 - box, row.top() + (row.height() - box) / 2, box, box);
            painter.setPen(secondary);
            drawIconGlyph(&painter, QRectF(chevron), QString(kChevronGlyph), 12, Qt::AlignCenter);
        }
    }
    painter.restore();
}

// Turns the global UI_AnimateMenu effect off just before Qt shows the menu and records that it
// must be restored. Either showEvent or a zero-delay timer on the application object restores it,
// whichever runs first. The timer also restores it if the menu was deleted meanwhile, and the
// cleared flag stops a second restore.
void FluentMenu::suppressNativeAnimation() {
    if (!QApplication::isEffectEnabled(Qt::UI_AnimateMenu)) return;
    setProperty(kRestoreNativeAnimations, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QPointer<FluentMenu> guard(this);
    QTimer::singleShot(0, QCoreApplication::instance(), [guard] {
        if (!guard || guard->property(kRestoreNativeAnimations).toBool()) {
            if (guard) guard->setProperty(kRestoreNativeAnimations, false);
            QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
        }
    });
}

void FluentMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (property(kRestoreNativeAnimations).toBool()) {
        setProperty(kRestoreNativeAnimations, false);
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    }
    // If inheritThemeOverride reports true, the menu is fully remeasured before it is sized.
    if (inheritThemeOverride(this, parentWidget())) onThemeChanged();
    const QSize hint = sizeHint();
    if (size() != hint) {
        resize(hint);
        updateGeometry();
    }
    applyMask();
    // The surface, not the shadow margin, goes where Qt put the window's edge;
    // a right-to-left menu hangs to the left of its point, so the shift mirrors.
    const int inset = spacingTokens().spacing8;
    // A submenu shifts by the margin minus spacing8, a top-level menu by the whole margin, and the
    // vertical shift is always inset minus margin. Example with margin 16 and inset 4: a
    // left-to-right top-level menu moves by (-16, -12), a submenu by (-12, -12).
    int dx = qobject_cast<QMenu*>(parentWidget()) ? -(shadowMargin() - inset) : -shadowMargin();
    if (isRightToLeft()) dx = -dx;
    move(pos() + QPoint(dx, inset - shadowMargin()));
    raiseMenuChain(this);
    // Deferred by one event-loop turn. completeLayout repairs the size if QMenu had not yet
    // produced the rows' geometry.
    QTimer::singleShot(0, this, &FluentMenu::completeLayout);

    // A menu shown again restarts its entrance, so the previous animation is found by name,
    // stopped and deleted.
    if (auto* old =
            findChild<QVariantAnimation*>(QString::fromLatin1(kEntranceAnimationName), Qt::FindDirectChildrenOnly)) {
        old->stop();
        delete old;
    }
    // Opaque menus appear at once, because the progress only affects translucent painting.
    if (!m_translucentSurface) {
        m_entranceProgress = 1.0;
        update();
        return;
    }
    m_entranceProgress = 0.0;
    auto* animation = new QVariantAnimation(this);
    animation->setObjectName(QString::fromLatin1(kEntranceAnimationName));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(motionTokens().easeOutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_entranceProgress = value.toDouble();
        update();
    });
    startAnimation(animation, motionTokens().fastDuration, true, QAbstractAnimation::DeleteWhenStopped);
}

// If any row still lacks geometry, resizing one pixel taller and back forces a relayout. Otherwise
// it only corrects a size that has drifted from the hint.
void FluentMenu::completeLayout() {
    const QSize hint = sizeHint();
    bool incomplete = false;
    for (QAction* a : actions())
        if (isRow(a) && actionGeometry(a).isEmpty()) incomplete = true;
    if (incomplete) {
        resize(hint + QSize(0, 1));
        resize(hint);
    } else if (size() != hint) {
        resize(hint);
    }
    applyMask();
    raiseMenuChain(this);
    update();
}

// Finds the root by walking up FluentMenu parents. A depth-first walk then collects the visible
// FluentMenu submenus, each once, and the seen set stops cycles. Raising in that order puts
// parents before children, so the deepest open submenu ends on top. Does nothing while the menu is
// hidden or visual effects are off.
void raiseMenuChain(QMenu* menu) {
    if (!menu || !menu->isVisible() || !visualEffectsEnabled()) return;
    QMenu* root = menu;
    while (auto* parent = qobject_cast<FluentMenu*>(root->parentWidget())) root = parent;
    QList<QMenu*> chain;
    QSet<QMenu*> seen;
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        if (!m || seen.contains(m)) return;
        seen.insert(m);
        chain << m;
        for (QAction* a : m->actions()) {
            auto* sub = qobject_cast<FluentMenu*>(a->menu());
            if (sub && sub->isVisible()) collect(sub);
        }
    };
    collect(root);
    for (QMenu* m : chain) m->raise();
}

void FluentMenu::mousePressEvent(QMouseEvent* event) {
    QPointer<FluentMenu> guard(this);
    QMenu::mousePressEvent(event);
    // QMenu's handling can trigger an action whose handler deletes this menu. The guard stops any
    // further use of it.
    if (!guard) return;
    raiseMenuChain(this);
    // Raised now and again on the next event-loop turn, which also covers submenus that become
    // visible after the press is handled.
    QTimer::singleShot(0, this, [this] { raiseMenuChain(this); });
}

void FluentMenu::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<FluentMenu> guard(this);
    QMenu::mouseReleaseEvent(event);
    if (!guard) return;
    raiseMenuChain(this);
    QTimer::singleShot(0, this, [this] { raiseMenuChain(this); });
}

void FluentMenu::keyPressEvent(QKeyEvent* event) {
    // Before QMenu's own handling, a key that exactly matches the shortcut of an enabled, visible
    // leaf action selects and triggers it. Separators and submenu entries are skipped, and partial
    // matches fall through to QMenu.
    if (event->key() != Qt::Key_unknown) {
        const QKeySequence pressed(event->keyCombination());
        for (QAction* a : actions()) {
            if (a->isSeparator() || a->menu() || !a->isEnabled() || !a->isVisible() || a->shortcut().isEmpty())
                continue;
            if (a->shortcut().matches(pressed) != QKeySequence::ExactMatch) continue;
            setActiveAction(a);
            event->accept();
            a->activate(QAction::Trigger);
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

void FluentMenu::actionEvent(QActionEvent* event) {
    // Each added non-separator action gets one triggered connection that hides this menu and every
    // QMenu among its QObject parents. Submenu actions are left alone, so they only open. The hash
    // holds one connection per action, and removal disconnects it.
    QMenu::actionEvent(event);
    QAction* action = event->action();
    if (event->type() == QEvent::ActionAdded && action && !action->isSeparator() &&
        !m_closeChainConnections.contains(action)) {
        const auto closeChain = [this, action] {
            if (action->isSeparator() || action->menu()) return;
            for (QObject* o = this; o; o = o->parent())
                if (auto* menu = qobject_cast<QMenu*>(o)) menu->hide();
        };
        m_closeChainConnections.insert(action, connect(action, &QAction::triggered, this, closeChain));
    }
    if (event->type() == QEvent::ActionRemoved && action) disconnect(m_closeChainConnections.take(action));
    // Any add, change or removal of an action remeasures the menu and its minimum width.
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged ||
        event->type() == QEvent::ActionRemoved) {
        setMinimumWidth(sizeHint().width());
        updateGeometry();
        update();
    }
}

void FluentMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyMask();
}

void FluentMenu::applyMask() {
    // Translucent windows rely on alpha, so any mask is cleared. Opaque ones get a rounded region
    // mask that cuts off the corners.
    if (m_translucentSurface || rect().isEmpty()) {
        if (m_maskApplied) {
            clearMask();
            m_maskApplied = false;
        }
        return;
    }
    const QRegion region = roundedRegion(rect(), radiusTokens().overlay);
    // The region is compared first, so an unchanged size does not reset an identical mask.
    if (!m_maskApplied || mask() != region) {
        setMask(region);
        m_maskApplied = true;
    }
}

FluentMenuItem::FluentMenuItem(QObject* parent) : QWidgetAction(parent) {}

void FluentMenuItem::setFontStyle(Typography::FontRole role) {
    if (m_fontStyle == role) return;
    m_fontStyle = role;
    onThemeChanged();
    emit fontStyleChanged();
}

}  // namespace fluent::menus_toolbars
