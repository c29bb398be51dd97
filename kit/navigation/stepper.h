#pragma once

// The steps of a multi-step task as a row (or column) of numbered step buttons
// joined by connector lines, in a scroll view so that a long row scrolls. Each
// step is pending, completed or in error; one can be current.

#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::navigation {

struct StepperItem {
    QString title;
    QString description;
    QString auxiliaryText;  // carried to the step button (shown as its tooltip)
    int state = 0;          // a Stepper::State
    bool enabled = true;
    QVariant data;
    QString accessibleName;
};

class StepperPrivate;

class Stepper : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
public:
    enum State { Pending = 0, Completed = 1, Error = 2 };
    Q_ENUM(State)

    explicit Stepper(QWidget* parent = nullptr);
    ~Stepper() override;

    // Editing: the current index stays within the list (or -1).
    void setItems(const QList<StepperItem>& items);
    void appendItem(const StepperItem& item);
    void setItem(int index, const StepperItem& item);

    int itemCount() const;
    StepperItem item(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    Qt::Orientation orientation() const;
    void setOrientation(Qt::Orientation orientation);
    bool animationEnabled() const;
    void setAnimationEnabled(bool enabled);

    // The step button of an index (null out of range) and the scroll view's viewport.
    QWidget* stepButton(int index) const;
    QWidget* viewport() const;
    int indexOfStepButton(const QObject* button) const;
    // Where the connector between steps i and i + 1 runs, in track coordinates
    // (a null line when there is none), and how far step i's completion has come.
    QLineF connectorForTesting(int index) const;
    double completedProgressForTesting(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void itemCountChanged(int count);
    void itemsChanged();
    void currentIndexChanged(int index);
    void orientationChanged(Qt::Orientation orientation);
    void animationEnabledChanged(bool enabled);
    void stepRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class StepperPrivate;
    std::unique_ptr<StepperPrivate> d;
};

}  // namespace fluent::navigation

Q_DECLARE_METATYPE(fluent::navigation::StepperItem)
