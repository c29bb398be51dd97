#pragma once

// The kit's navigation shell: a navigation pane (on the left in one of three
// widths, or a top bar), a content area hosted by its own StackContentHost,
// and three chrome slots (header, main, footer) for the application's pane
// widgets. In Auto mode the width of the view picks the pane's form. A pane
// that floats over the content closes on a click beside it or on Escape.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

namespace fluent::navigation {

class StackContentHost;
class NavigationViewPrivate;

class NavigationView : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(DisplayMode displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(DisplayMode effectiveDisplayMode READ effectiveDisplayMode NOTIFY effectiveDisplayModeChanged)
    Q_PROPERTY(bool paneOpen READ isPaneOpen WRITE setPaneOpen NOTIFY paneOpenChanged)
    Q_PROPERTY(int compactModeThresholdWidth READ compactModeThresholdWidth WRITE setCompactModeThresholdWidth NOTIFY
                   compactModeThresholdWidthChanged)
    Q_PROPERTY(int expandedModeThresholdWidth READ expandedModeThresholdWidth WRITE setExpandedModeThresholdWidth NOTIFY
                   expandedModeThresholdWidthChanged)
    Q_PROPERTY(int expandedPaneWidth READ expandedPaneWidth WRITE setExpandedPaneWidth NOTIFY expandedPaneWidthChanged)
    Q_PROPERTY(int compactPaneWidth READ compactPaneWidth WRITE setCompactPaneWidth NOTIFY compactPaneWidthChanged)
    Q_PROPERTY(int topBarHeight READ topBarHeight WRITE setTopBarHeight NOTIFY topBarHeightChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(double layoutTransitionProgress READ layoutTransitionProgress WRITE setLayoutTransitionProgress)
public:
    enum class DisplayMode { Auto = 0, Left = 1, LeftCompact = 2, LeftMinimal = 3, Top = 4 };
    Q_ENUM(DisplayMode)
    enum class ChromeSlot { Header = 0, Main = 1, Footer = 2 };
    Q_ENUM(ChromeSlot)

    // One computed layout in widget coordinates. Rectangles the mode does not
    // use are null; in Top mode `pane` is the top bar.
    struct LayoutSnapshot {
        QRect bounds;
        QRect pane;
        QRect content;
        QRect header;
        QRect main;
        QRect footer;
        DisplayMode mode = DisplayMode::Left;

        bool operator==(const LayoutSnapshot& other) const = default;
    };

    explicit NavigationView(QWidget* parent = nullptr);
    ~NavigationView() override;

    // Callers insert their pages here and switch pages on it directly.
    StackContentHost* contentHost() const;

    // Lays out again unless the layout is clean for the current size.
    void ensureLayout();

    DisplayMode displayMode() const;
    void setDisplayMode(DisplayMode mode);
    // The mode the layout uses now (Auto resolved by the width).
    DisplayMode effectiveDisplayMode() const;

    bool isPaneOpen() const;
    void setPaneOpen(bool open);

    // Below this width Auto is LeftMinimal; kept below the expanded threshold, at least 1.
    int compactModeThresholdWidth() const;
    void setCompactModeThresholdWidth(int width);
    // From this width on Auto is Left; kept above the compact threshold.
    int expandedModeThresholdWidth() const;
    void setExpandedModeThresholdWidth(int width);
    // Kept at least the compact pane width.
    int expandedPaneWidth() const;
    void setExpandedPaneWidth(int width);
    // Kept at most the expanded pane width, at least 1.
    int compactPaneWidth() const;
    void setCompactPaneWidth(int width);
    // At least 40.
    int topBarHeight() const;
    void setTopBarHeight(int height);

    // Animates layout changes (pane open/close, mode switches); switching it
    // off ends a running transition at once. The content host has its own switch.
    bool animationEnabled() const;
    void setAnimationEnabled(bool enabled);

    // 0..1 through a running layout transition; driven by the transition animation.
    double layoutTransitionProgress() const;
    void setLayoutTransitionProgress(double progress);

    // Puts a widget into a chrome slot, replacing what was there. The previous
    // widget is hidden and, with disposePrevious, let go by its ownership
    // (Owned: deleted); without, it is detached. Refused (false) for the view,
    // its ancestors, its content host and overlays, and a widget held by
    // another slot. Null empties the slot.
    bool setChromeWidget(ChromeSlot slot, QWidget* widget, WidgetOwnership ownership, bool disposePrevious);
    // The main slot, Owned; a replaced Owned widget is deleted.
    void setMainChromeWidget(QWidget* widget);
    QWidget* chromeWidget(ChromeSlot slot) const;
    QWidget* headerChromeWidget() const { return chromeWidget(ChromeSlot::Header); }
    QWidget* mainChromeWidget() const { return chromeWidget(ChromeSlot::Main); }
    QWidget* footerChromeWidget() const { return chromeWidget(ChromeSlot::Footer); }
    WidgetOwnership chromeOwnership(ChromeSlot slot) const;

    // The layout applied for the current size and state (after a transition).
    LayoutSnapshot currentLayout() const;
    // The layout shown now (interpolated while a transition runs).
    LayoutSnapshot shownLayout() const;
    // 0 none, 1 slide to or from the top bar, 2 horizontal morph.
    int layoutTransitionKind() const;
    // True while the pane lies over the content (compact or minimal pane opened).
    bool isPaneFloating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    QWidget* paneFlyoutOverlayForTesting() const;
    QWidget* contentFrameOverlayForTesting() const;
    bool applicationFilterInstalledForTesting() const;

signals:
    void displayModeChanged(fluent::navigation::NavigationView::DisplayMode mode);
    void effectiveDisplayModeChanged(fluent::navigation::NavigationView::DisplayMode mode);
    void paneOpenChanged(bool open);
    void compactModeThresholdWidthChanged(int width);
    void expandedModeThresholdWidthChanged(int width);
    void expandedPaneWidthChanged(int width);
    void compactPaneWidthChanged(int width);
    void topBarHeightChanged(int height);
    void animationEnabledChanged(bool enabled);
    void headerChromeWidgetChanged(QWidget* widget);
    void mainChromeWidgetChanged(QWidget* widget);
    void footerChromeWidgetChanged(QWidget* widget);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class NavigationViewPrivate;
    std::unique_ptr<NavigationViewPrivate> const d;
};

// Pure layout of the view, shared by the widget and its tests.
namespace detail {

struct NavigationLayoutInput {
    NavigationView::DisplayMode mode = NavigationView::DisplayMode::Left;  // effective, never Auto
    bool paneOpen = true;
    int expandedPaneWidth = 320;
    int compactPaneWidth = 48;
    int topBarHeight = 48;
    // Preferred extents of the chrome widgets; -1 when the slot is empty.
    int headerExtent = -1;
    int mainExtent = -1;  // Top mode only: the main widget's own width, 0 when it has none
    int footerExtent = -1;
};

// Auto resolved by width (a width below 1 uses the fallback width).
NavigationView::DisplayMode resolveDisplayMode(NavigationView::DisplayMode requested, int width, int fallbackWidth,
                                               int compactThreshold, int expandedThreshold);
NavigationView::LayoutSnapshot computeNavigationLayout(const QRect& bounds, const NavigationLayoutInput& input);
int navigationTransitionKind(NavigationView::DisplayMode from, NavigationView::DisplayMode to);
NavigationView::LayoutSnapshot interpolateNavigationLayout(const NavigationView::LayoutSnapshot& from,
                                                           const NavigationView::LayoutSnapshot& to, int kind,
                                                           double progress);

}  // namespace detail

}  // namespace fluent::navigation
