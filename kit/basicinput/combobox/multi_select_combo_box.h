#pragma once

// The kit's multiple-choice drop-down. The choices are the rows of any item
// model under a root index, read in one column; the chosen rows are the
// selected rows of a selection model the box owns or the caller supplies (and
// may share with other views). Closed it shows the chosen texts joined with
// "、", "%n selected" when they do not fit, or a placeholder; open it offers an
// optional search field, a "Select all" check box and a check-list.

#include <QItemSelection>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QAbstractItemModel;
class QItemSelectionModel;

namespace fluent::collections {
class ListView;
}

namespace fluent::basicinput {

class MultiSelectComboBoxPopup;
class MultiSelectComboBoxTrigger;

class MultiSelectComboBox : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(
        QItemSelectionModel* selectionModel READ selectionModel WRITE setSelectionModel NOTIFY selectionModelChanged)
    Q_PROPERTY(int modelColumn READ modelColumn WRITE setModelColumn NOTIFY modelColumnChanged)
    Q_PROPERTY(QModelIndex rootModelIndex READ rootModelIndex WRITE setRootModelIndex NOTIFY rootModelIndexChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(bool searchEnabled READ searchEnabled WRITE setSearchEnabled NOTIFY searchEnabledChanged)
    Q_PROPERTY(QString searchPlaceholderText READ searchPlaceholderText WRITE setSearchPlaceholderText NOTIFY
                   searchPlaceholderTextChanged)
    Q_PROPERTY(bool selectAllVisible READ selectAllVisible WRITE setSelectAllVisible NOTIFY selectAllVisibleChanged)
    Q_PROPERTY(
        int maximumVisibleItems READ maximumVisibleItems WRITE setMaximumVisibleItems NOTIFY maximumVisibleItemsChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
public:
    explicit MultiSelectComboBox(QWidget* parent = nullptr);
    ~MultiSelectComboBox() override;

    QAbstractItemModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selectionModel; }
    bool ownsSelectionModel() const { return m_ownsSelectionModel; }
    int modelColumn() const { return m_modelColumn; }
    QModelIndex rootModelIndex() const { return m_rootModelIndex; }
    QString placeholderText() const { return m_placeholderText; }
    bool searchEnabled() const { return m_searchEnabled; }
    QString searchPlaceholderText() const { return m_searchPlaceholderText; }
    bool selectAllVisible() const { return m_selectAllVisible; }
    int maximumVisibleItems() const { return m_maximumVisibleItems; }
    bool isOpen() const { return m_isOpen; }
    int selectedCount() const { return m_selectedCount; }
    QStringList selectedTexts() const { return m_selectedTexts; }
    // The chosen texts joined with "、" (the accessible value).
    QString selectedText() const;

    MultiSelectComboBoxTrigger* trigger() const { return m_trigger; }
    MultiSelectComboBoxPopup* popup() const;
    // The popup's list while the popup is open, else null.
    collections::ListView* popupListView() const;

    void setModel(QAbstractItemModel* model);
    // Refused: a selection model of another model, and null while the own one is in use.
    void setSelectionModel(QItemSelectionModel* selectionModel);
    void setModelColumn(int column);
    void setRootModelIndex(const QModelIndex& index);
    void setPlaceholderText(const QString& text);
    void setSearchEnabled(bool enabled);
    void setSearchPlaceholderText(const QString& text);
    void setSelectAllVisible(bool visible);
    // Values below 1 become 1.
    void setMaximumVisibleItems(int count);

    // A row that exists under the root, is enabled and selectable.
    bool isChoosableRow(const QModelIndex& index) const;
    // Selects or deselects the choosable rows among `indexes`; other rows keep their state.
    void applyRows(const QModelIndexList& indexes, bool select);
    // Set by the popup: the press that closed it by light dismiss must not reopen it.
    void suppressNextToggle() { m_suppressNextToggle = true; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

public slots:
    void setSelectedRows(const QList<int>& rows);
    void clearSelection();
    void selectAll();
    void open();
    void close();
    void setIsOpen(bool open);

signals:
    void modelChanged(QAbstractItemModel* model);
    void selectionModelChanged(QItemSelectionModel* selectionModel);
    void modelColumnChanged(int column);
    void rootModelIndexChanged(const QModelIndex& index);
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void selectedCountChanged(int count);
    void placeholderTextChanged(const QString& text);
    void searchEnabledChanged(bool enabled);
    void searchPlaceholderTextChanged(const QString& text);
    void selectAllVisibleChanged(bool visible);
    void maximumVisibleItemsChanged(int count);
    void isOpenChanged(bool open);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createOwnSelectionModel();
    void connectSelectionModel();
    void disconnectSelectionModel();
    void connectModel();
    void disconnectModel();
    void refreshSummary(bool notify);
    void refreshOpenPopup();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onSelectionModelDestroyed();
    void onModelDestroyed();
    void onModelReset();
    void onPopupOpenChanged(bool open);
    void toggle();
    QModelIndexList keptRowsOutsideRoot() const;

    QPointer<QAbstractItemModel> m_model;
    QPointer<QItemSelectionModel> m_selectionModel;
    bool m_ownsSelectionModel = true;
    QList<QMetaObject::Connection> m_modelConnections;
    QList<QMetaObject::Connection> m_selectionConnections;
    QPersistentModelIndex m_rootModelIndex;
    int m_modelColumn = 0;
    QString m_placeholderText;
    QString m_searchPlaceholderText;
    bool m_searchEnabled = false;
    bool m_selectAllVisible = true;
    int m_maximumVisibleItems = 6;
    int m_selectedCount = 0;
    QStringList m_selectedTexts;
    bool m_isOpen = false;
    bool m_suppressNextToggle = false;
    bool m_rootValidBeforeReset = false;
    MultiSelectComboBoxTrigger* m_trigger = nullptr;
    QPointer<MultiSelectComboBoxPopup> m_popup;

    friend class MultiSelectComboBoxPopup;
};

}  // namespace fluent::basicinput
