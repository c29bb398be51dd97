#pragma once

// Places each item by its widget's anchors: to the parent, to a sibling of the
// same layout (in dependency order; cycles ignored and reported once), or to
// another widget of the same window.

#include <QLayout>
#include <QList>
#include <QRect>
#include <QString>

#include "kit/core/qml_plus.h"

namespace fluent {

class AnchorLayout : public QLayout {
    Q_OBJECT
public:
    explicit AnchorLayout(QWidget* parent = nullptr);
    ~AnchorLayout() override;

    // Adopts the widget into the parent widget; a kit widget's own record takes the anchors.
    void addWidget(QWidget* widget, const Anchors& anchors);
    using QLayout::addWidget;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // The text of the last cycle warning (empty when the last pass found none).
    QString lastCycleReport() const { return m_lastCycleReport; }

private:
    struct Record {
        QLayoutItem* item = nullptr;
        Anchors anchors;
    };

    QList<QRect> resolveGeometries(const QRect& area, bool useMinimum, bool reportCycles) const;
    Anchors effectiveAnchors(const Record& record) const;
    QSize itemSize(QLayoutItem* item, bool useMinimum) const;
    int indexOfWidget(const QWidget* widget) const;
    QSize layoutSize(bool useMinimum) const;

    QList<Record> m_items;
    bool m_pendingFirstPolish = true;
    mutable QString m_lastCycleReport;
};

}  // namespace fluent
