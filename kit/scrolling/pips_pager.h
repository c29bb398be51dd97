/*
 * Declares a page-indicator widget whose whole state is a set of Qt properties, each with a public
 * setter and, for most, a change signal, so the meta-object system and QML can read and write it.
 * Two double properties, selectedVisualOffset and visibleWindowOffset, hold the drawn position of
 * the selected dot and of the visible window, and animateOffset drives them through the two
 * QVariantAnimation objects the class holds. Pointer input is hit-tested into the private Target
 * pair for hover and press, and the public rect and can-select queries feed the accessible
 * adapter.
 */
#pragma once

// A page indicator: one small dot per page, of which at most maxVisiblePips
// show at a time in a window that slides with the selection, with optional
// previous and next buttons at the ends. The selected dot glides to its slot.

#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

// Forward-declared because the class holds only pointers to its two animations, so this header
// needs no animation header.
class QVariantAnimation;

namespace fluent::scrolling {

class PipsPager : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int numberOfPages READ numberOfPages WRITE setNumberOfPages NOTIFY numberOfPagesChanged)
    Q_PROPERTY(int selectedPageIndex READ selectedPageIndex WRITE setSelectedPageIndex NOTIFY selectedPageIndexChanged)
    Q_PROPERTY(int maxVisiblePips READ maxVisiblePips WRITE setMaxVisiblePips NOTIFY maxVisiblePipsChanged)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(PipsPagerButtonVisibility previousButtonVisibility READ previousButtonVisibility WRITE
                   setPreviousButtonVisibility NOTIFY previousButtonVisibilityChanged)
    Q_PROPERTY(PipsPagerButtonVisibility nextButtonVisibility READ nextButtonVisibility WRITE setNextButtonVisibility
                   NOTIFY nextButtonVisibilityChanged)
    Q_PROPERTY(int pipCellSize READ pipCellSize WRITE setPipCellSize NOTIFY pipCellSizeChanged)
    Q_PROPERTY(
        int inactivePipDiameter READ inactivePipDiameter WRITE setInactivePipDiameter NOTIFY inactivePipDiameterChanged)
    Q_PROPERTY(
        int selectedPipDiameter READ selectedPipDiameter WRITE setSelectedPipDiameter NOTIFY selectedPipDiameterChanged)
    Q_PROPERTY(int navigationButtonSize READ navigationButtonSize WRITE setNavigationButtonSize NOTIFY
                   navigationButtonSizeChanged)
    Q_PROPERTY(
        int navigationIconSize READ navigationIconSize WRITE setNavigationIconSize NOTIFY navigationIconSizeChanged)
    Q_PROPERTY(bool selectionAnimationEnabled READ selectionAnimationEnabled WRITE setSelectionAnimationEnabled NOTIFY
                   selectionAnimationEnabledChanged)
    Q_PROPERTY(int selectionAnimationDuration READ selectionAnimationDuration WRITE setSelectionAnimationDuration NOTIFY
                   selectionAnimationDurationChanged)
    Q_PROPERTY(double selectedVisualOffset READ selectedVisualOffset WRITE setSelectedVisualOffset)
    Q_PROPERTY(double visibleWindowOffset READ visibleWindowOffset WRITE setVisibleWindowOffset)
public:
    // Q_ENUM below registers these names with the meta-object system, which lets the two
    // button-visibility properties carry them. The accessible adapter reports a Collapsed button
    // as invisible and any other value as present.
    enum class PipsPagerButtonVisibility {
        Collapsed = 0,  // no button and no space
        Visible = 1,
        VisibleOnPointerOver = 2,  // space always kept; drawn while hovered or focused
    };
    Q_ENUM(PipsPagerButtonVisibility)

    explicit PipsPager(QWidget* parent = nullptr);
    ~PipsPager() override;

    int numberOfPages() const { return m_numberOfPages; }
    int selectedPageIndex() const { return m_selectedPageIndex; }
    int maxVisiblePips() const { return m_maxVisiblePips; }
    Qt::Orientation orientation() const { return m_orientation; }
    PipsPagerButtonVisibility previousButtonVisibility() const { return m_previousButtonVisibility; }
    PipsPagerButtonVisibility nextButtonVisibility() const { return m_nextButtonVisibility; }
    int pipCellSize() const { return m_pipCellSize; }
    int inactivePipDiameter() const { return m_inactivePipDiameter; }
    int selectedPipDiameter() const { return m_selectedPipDiameter; }
    int navigationButtonSize() const { return m_navigationButtonSize; }
    int navigationIconSize() const { return m_navigationIconSize; }
    bool selectionAnimationEnabled() const { return m_selectionAnimationEnabled; }
    int selectionAnimationDuration() const { return m_selectionAnimationDuration; }
    double selectedVisualOffset() const { return m_selectedVisualOffset; }
    double visibleWindowOffset() const { return m_visibleWindowOffset; }

    void setNumberOfPages(int pages);
    void setSelectedPageIndex(int index);
    void setMaxVisiblePips(int count);
    void setOrientation(Qt::Orientation orientation);
    void setPreviousButtonVisibility(PipsPagerButtonVisibility visibility);
    void setNextButtonVisibility(PipsPagerButtonVisibility visibility);
    void setPipCellSize(int size);
    void setInactivePipDiameter(int diameter);
    void setSelectedPipDiameter(int diameter);
    void setNavigationButtonSize(int size);
    void setNavigationIconSize(int size);
    void setSelectionAnimationEnabled(bool enabled);
    void setSelectionAnimationDuration(int durationMs);
    // These two setters match the void (PipsPager::*)(double) setter type that animateOffset
    // accepts, so an animation can drive either one; their properties declare no change signal.
    void setSelectedVisualOffset(double offset);
    void setVisibleWindowOffset(double offset);

    // Both return a bool, beside the const canSelect queries below that report whether a move is
    // possible without making it.
    bool selectNextPage();
    bool selectPreviousPage();
    // The accessible adapter enables its previous and next buttons only when the pager is enabled
    // and the matching query returns true.
    bool canSelectNextPage() const;
    bool canSelectPreviousPage() const;

    // Widget coordinates; empty for a collapsed button or a page outside the window.
    QRect previousButtonRect() const;
    // The accessible adapter turns an empty rect from any of these into an offscreen item, or into
    // an empty screen rect.
    QRect nextButtonRect() const;
    QRect pipRect(int pageIndex) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    // Expose the two animations so tests can inspect or step them without reaching private
    // members.
    QVariantAnimation* selectionAnimationForTesting() const { return m_selectionAnimation; }
    QVariantAnimation* windowAnimationForTesting() const { return m_windowAnimation; }

signals:
    void numberOfPagesChanged(int pages);
    void selectedPageIndexChanged(int index);
    // Carries both the old and the new index, unlike selectedPageIndexChanged, which is the
    // property's single-argument notify signal.
    void selectedIndexChanged(int oldIndex, int newIndex);
    void maxVisiblePipsChanged(int count);
    void orientationChanged(Qt::Orientation orientation);
    // The argument type is spelled fully qualified so the meta-object system's type name matches
    // the one registered by Q_ENUM.
    void previousButtonVisibilityChanged(fluent::scrolling::PipsPager::PipsPagerButtonVisibility visibility);
    void nextButtonVisibilityChanged(fluent::scrolling::PipsPager::PipsPagerButtonVisibility visibility);
    void pipCellSizeChanged(int size);
    void inactivePipDiameterChanged(int diameter);
    void selectedPipDiameterChanged(int diameter);
    void navigationButtonSizeChanged(int size);
    void navigationIconSizeChanged(int size);
    void selectionAnimationEnabledChanged(bool enabled);
    void selectionAnimationDurationChanged(int durationMs);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Identifies what a point hits. Index is meaningful only for Pip, and the defaulted equality
    // lets a hover target be compared with a new hit or with the press target.
    enum class TargetKind { None = 0, Previous = 1, Next = 2, Pip = 3 };
    struct Target {
        TargetKind kind = TargetKind::None;
        int index = -1;
        bool operator==(const Target&) const = default;
    };

    int visibleCount() const;
    // Takes the selection as a parameter rather than reading the member, so the window start can
    // be worked out for any index, not only the current one.
    int windowStart(int selected) const;
    int selectedSlot() const;
    int buttonExtent(PipsPagerButtonVisibility visibility) const;
    QSize contentSize() const;
    QRect contentRect() const;
    // Takes a double slot, so a cell can be asked for at a position between two whole slots.
    QRectF cellRect(double slot) const;
    Target hitTest(const QPoint& point) const;
    // One flag picks the button: true for previous, false for next.
    bool buttonShown(bool previous) const;

    void clearPointerState();
    void rebase();
    // The setter pointer lets one routine run either animation against either offset property.
    void animateOffset(QVariantAnimation* animation, double from, double to, void (PipsPager::*setter)(double));
    void updateAccessibleDescription();
    void structureChanged(bool reorder);

    // With 5 pages and at most 5 visible pips, every pip fits in the window by default.
    int m_numberOfPages = 5;
    int m_selectedPageIndex = 0;
    int m_maxVisiblePips = 5;
    Qt::Orientation m_orientation = Qt::Horizontal;
    // Both buttons start collapsed, so by default only the pips take space.
    PipsPagerButtonVisibility m_previousButtonVisibility = PipsPagerButtonVisibility::Collapsed;
    PipsPagerButtonVisibility m_nextButtonVisibility = PipsPagerButtonVisibility::Collapsed;
    int m_pipCellSize = 12;
    // The inactive dot (4) and the selected dot (6) are both smaller than the 12-pixel cell that
    // holds one pip.
    int m_inactivePipDiameter = 4;
    int m_selectedPipDiameter = 6;
    int m_navigationButtonSize = 24;
    // Icon size inside a navigation button, 8 against a 24-pixel button by default.
    int m_navigationIconSize = 8;
    bool m_selectionAnimationEnabled = true;
    int m_selectionAnimationDuration = 250;
    double m_selectedVisualOffset = 0.0;
    double m_visibleWindowOffset = 0.0;

    // Raw pointers, null until set up; the testing accessors return them as they are.
    QVariantAnimation* m_selectionAnimation = nullptr;
    QVariantAnimation* m_windowAnimation = nullptr;
    bool m_pointerInside = false;
    // Results of hit tests for the current hover and the current press; a default Target means
    // nothing.
    Target m_hoverTarget;
    Target m_pressTarget;
    QString m_lastAccessibleDescription;
};

}  // namespace fluent::scrolling
