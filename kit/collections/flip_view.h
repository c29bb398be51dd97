#pragma once

// One page widget at a time in a rounded frame, sliding to the next or previous
// page horizontally or vertically. Flipped with hover chevrons, the arrow keys
// and the wheel or touchpad (one page per gesture); dots show the position.

#include <QWidget>
#include <functional>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

class QPropertyAnimation;

namespace fluent::collections {

class FlipView;

// Paints the corner mask, the border, the chevrons and the dots above the pages.
class FlipViewOverlay : public QWidget {
public:
    explicit FlipViewOverlay(FlipView* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlipView* m_view;
};

using FlipPage = AdoptedWidget;

class FlipView : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(bool showNavigationButtons READ showNavigationButtons WRITE setShowNavigationButtons NOTIFY
                   showNavigationButtonsChanged)
    Q_PROPERTY(bool showPageIndicator READ showPageIndicator WRITE setShowPageIndicator NOTIFY showPageIndicatorChanged)
    Q_PROPERTY(double slideOffset READ slideOffset WRITE setSlideOffset)
public:
    explicit FlipView(QWidget* parent = nullptr);
    ~FlipView() override;

    int count() const;
    // Null for an index out of range or a page widget destroyed elsewhere.
    QWidget* widgetAt(int index) const;
    int indexOf(const QWidget* page) const;

    // Adopts the widget as a page (a child of the view). Refused (-1) for null,
    // the view itself, one of its ancestors or a widget that already is a page.
    int addPage(QWidget* page, WidgetOwnership ownership = WidgetOwnership::Owned);
    int insertPage(int index, QWidget* page, WidgetOwnership ownership = WidgetOwnership::Owned);
    // Lets the page go by its ownership (an Owned page is deleted later).
    bool removePage(int index);

    int currentIndex() const;
    Qt::Orientation orientation() const;
    bool showNavigationButtons() const;
    bool showPageIndicator() const;
    double slideOffset() const;

    void setCurrentIndex(int index);
    void setOrientation(Qt::Orientation orientation);
    void setShowNavigationButtons(bool show);
    void setShowPageIndicator(bool show);
    void setSlideOffset(double offset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    QRect previousButtonRect() const;
    QRect nextButtonRect() const;

    QPropertyAnimation* slideAnimationForTesting() const;
    FlipViewOverlay* overlayForTesting() const;
    // Milliseconds of a monotonic clock for the wheel gesture's rest time.
    void setClockForTesting(std::function<qint64()> nowMs);

public slots:
    void showNext();
    void showPrevious();

signals:
    void currentIndexChanged(int index);
    void orientationChanged(Qt::Orientation orientation);
    void showNavigationButtonsChanged(bool show);
    void showPageIndicatorChanged(bool show);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class FlipViewOverlay;
    struct Private;

    void layoutPages();
    void paintNavigationButton(QPainter* painter, const QRect& rect, bool next, bool hovered, bool pressed) const;
    void paintPageIndicator(QPainter* painter) const;
    void paintOverlay(QPainter* painter) const;
    bool buttonActive(bool next) const;
    void flipBySign(int value);
    void onPendingStep();
    void pagesChanged(int previousIndex);
    void onPageDestroyed(const QObject* page);

    std::unique_ptr<Private> d;
};

}  // namespace fluent::collections
