/*
 * Exposes the file list to assistive technology as a list whose rows are lightweight interfaces
 * created on demand and keyed by persistent model index. The list interface caches one registered
 * id per row. It drops the whole cache when the view's model or root index changes or the model
 * resets, and prunes rows that were removed. Each row reads its text, geometry, state and actions
 * from the view and model on every call. Actions run through FileListViewPrivate helpers, and each
 * row re-checks that its guarded view pointer and index are still valid first.
 */
#include "kit/collections/file_list_accessible.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

#include "kit/accessibility/accessible_factory.h"
#include "kit/collections/file_list_item_delegate.h"
#include "kit/collections/file_list_view_p.h"

namespace fluent::collections {

namespace {

using namespace detail;

const char* const kContext = "fluent::collections::FileListView";
const QString kRemoveAction = QStringLiteral("remove");
const QString kRetryAction = QStringLiteral("retry");

class FileListAccessible;

class FileListRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index is stored as a persistent index, so it follows its row through inserts and moves
    // in the model.
    FileListRowAccessible(FileListView* view, const QModelIndex& index) : m_view(view), m_index(index) {}

    const QPersistentModelIndex& index() const { return m_index; }
    FileListView* view() const { return m_view; }

    // A row counts as valid only while its index is alive, belongs to the view's current model and
    // sits directly under the view's root. A removed row, or one left behind after the model was
    // swapped, reports invalid instead of exposing stale data.
    bool isValid() const override {
        return m_view && m_index.isValid() && m_index.model() == m_view->model() &&
               m_index.parent() == m_view->rootIndex();
    }
    // Rows are not QObjects. Their lifetime is managed through the ids the list interface
    // registers and deletes.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) {
            // When the AccessibleTextRole is empty, the visible display text is used as the name.
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        if (kind == QAccessible::Description) {
            // Without an explicit description, metadata and status are joined. For example, "2 MB"
            // on a row uploading at 0.4 gives "2 MB. Uploading, 40 percent".
            const QString description = m_index.data(Qt::AccessibleDescriptionRole).toString();
            if (!description.isEmpty()) return description;
            const QString metadata = m_index.data(FileListView::MetadataRole).toString();
            const QString status = FileListItemDelegate::statusText(m_index);
            return metadata.isEmpty() ? status : metadata + QStringLiteral(". ") + status;
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        // visualRect is in viewport coordinates, so its top-left corner is mapped to global screen
        // coordinates, as accessibility expects.
        if (!isValid() || !m_view->isVisible()) return {};
        const QRect r = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        // Rows that isUsableRow rejects are reported as disabled and cannot take focus.
        const bool usable = isUsableRow(m_view, m_index);
        st.disabled = !usable;
        st.focusable = usable;
        st.selectable = m_index.flags().testFlag(Qt::ItemIsSelectable);
        st.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
        st.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        st.invisible = !m_view->isVisible();
        st.readOnly = true;
        // A row is offscreen when the view is hidden or the row lies outside the viewport because
        // of scrolling.
        st.offscreen = st.invisible || !m_view->visualRect(m_index).intersects(m_view->viewport()->rect());
        return st;
    }

    // Only the action interface is offered; every other interface type gets null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid() || !isUsableRow(m_view, m_index)) return {};
        // The focus action is always listed first; remove and retry are added only for rows that
        // support them.
        QStringList names{setFocusAction()};
        if (isRemovable(m_index)) names << kRemoveAction;
        if (isRetryable(m_index)) names << kRetryAction;
        return names;
    }
    QString localizedActionName(const QString& name) const override {
        if (name == kRemoveAction) return QCoreApplication::translate(kContext, "Remove file");
        if (name == kRetryAction) return QCoreApplication::translate(kContext, "Retry file");
        return QAccessibleActionInterface::localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override {
        if (name == kRemoveAction) return QCoreApplication::translate(kContext, "Requests removal of this file");
        if (name == kRetryAction)
            return QCoreApplication::translate(kContext, "Requests another attempt for this file");
        return QAccessibleActionInterface::localizedActionDescription(name);
    }
    // Bindings are returned by name even when this row does not currently offer the action.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == kRemoveAction) return {QStringLiteral("Delete"), QStringLiteral("Backspace")};
        if (name == kRetryAction) return {QStringLiteral("Ctrl+R")};
        return {};
    }
    // The view and row are checked again after makeRowCurrent and scrollTo. This guards against
    // the view being destroyed (the QPointer goes null) or the row becoming unusable during those
    // calls.
    void doAction(const QString& name) override {
        if (!isValid() || !isUsableRow(m_view, m_index)) return;
        if (name == setFocusAction()) {
            FileListViewPrivate::makeRowCurrent(m_view, m_index);
            if (!m_view || !isUsableRow(m_view, m_index)) return;
            m_view->scrollTo(m_index, QAbstractItemView::EnsureVisible);
            if (m_view && isUsableRow(m_view, m_index)) m_view->setFocus(Qt::OtherFocusReason);
        } else if (name == kRemoveAction) {
            FileListViewPrivate::activateRowButton(m_view, m_index, RemoveRowButton);
        } else if (name == kRetryAction) {
            FileListViewPrivate::activateRowButton(m_view, m_index, RetryRowButton);
        }
    }

private:
    // Goes null when the view is destroyed, which makes isValid fail instead of leaving a dangling
    // pointer.
    QPointer<FileListView> m_view;
    QPersistentModelIndex m_index;
};

class FileListAccessible : public QAccessibleWidget {
public:
    explicit FileListAccessible(FileListView* view) : QAccessibleWidget(view, QAccessible::List) {}

    // Model connections are cut first so that model signals cannot reach this object during
    // destruction. Only then are the registered row interfaces deleted.
    ~FileListAccessible() override {
        disconnectModel();
        deleteCachedChildren();
    }

    // A row is reported as focused only when the view itself has focus and has a valid current
    // index.
    QAccessibleInterface* focusChild() const override {
        FileListView* v = view();
        if (!v || !v->hasFocus() || !v->currentIndex().isValid()) return nullptr;
        return child(v->currentIndex().row());
    }

    // x and y are global coordinates, so they are mapped into the viewport before the hit test.
    QAccessibleInterface* childAt(int x, int y) const override {
        FileListView* v = view();
        if (!v) return nullptr;
        const QModelIndex index = v->indexAt(v->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    // Bounds are checked before syncModel, so an out-of-range request never touches the cache. A
    // cached id whose interface is gone yields null from accessibleInterface. In that case a new
    // row is registered, and its id overwrites the stale entry.
    QAccessibleInterface* child(int i) const override {
        FileListView* v = view();
        if (i < 0 || !v || !v->model() || i >= v->model()->rowCount(v->rootIndex())) return nullptr;
        syncModel();
        const QPersistentModelIndex index(v->model()->index(i, 0, v->rootIndex()));
        const auto it = m_children.constFind(index);
        if (it != m_children.constEnd()) {
            if (QAccessibleInterface* existing = QAccessible::accessibleInterface(*it)) return existing;
        }
        auto* row = new FileListRowAccessible(v, index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    // Only rows directly under the root index are counted, matching the column-0 rows that child()
    // builds.
    int childCount() const override {
        FileListView* v = view();
        return v && v->model() ? v->model()->rowCount(v->rootIndex()) : 0;
    }

    // A dynamic_cast is used because any interface can be passed in. The row must be valid and its
    // view must map back to this list interface, otherwise the result is -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const FileListRowAccessible*>(child);
        if (!row || !row->isValid()) return -1;
        if (QAccessible::queryAccessibleInterface(row->view()) != this) return -1;
        return row->index().row();
    }

private:
    FileListView* view() const { return qobject_cast<FileListView*>(widget()); }

    // Runs lazily from child(). When the model or root differs from what the cache was built for,
    // every cached row is deleted and the model signals are wired to the new model. The
    // connections use the view as context, so they end when the view is destroyed.
    void syncModel() const {
        FileListView* v = view();
        if (!v || (m_model == v->model() && m_root == QPersistentModelIndex(v->rootIndex()))) return;
        disconnectModel();
        deleteCachedChildren();
        m_model = v->model();
        m_root = v->rootIndex();
        if (!m_model) return;
        // The lambdas need a non-const pointer, but syncModel is const because child() is const.
        auto* self = const_cast<FileListAccessible*>(this);
        m_connections << QObject::connect(m_model, &QAbstractItemModel::modelReset, v, [self] {
            self->deleteCachedChildren();
        }) << QObject::connect(m_model, &QAbstractItemModel::rowsRemoved, v, [self] { self->dropInvalidChildren(); });
    }

    void disconnectModel() const {
        for (const QMetaObject::Connection& c : std::as_const(m_connections)) QObject::disconnect(c);
        m_connections.clear();
    }

    // The hash is emptied before any interface is deleted, so it never holds an id that is being
    // destroyed.
    void deleteCachedChildren() const {
        const QList<QAccessible::Id> ids = m_children.values();
        m_children.clear();
        for (const QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
    }

    // Only entries whose persistent index has become invalid are deleted. Rows that are still
    // alive keep their ids, so clients keep their references.
    void dropInvalidChildren() const {
        for (auto it = m_children.begin(); it != m_children.end();) {
            if (it.key().isValid()) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_children.erase(it);
        }
    }

    // Mutable because the cache is built and synced from const accessors such as child().
    mutable QPointer<QAbstractItemModel> m_model;
    mutable QPersistentModelIndex m_root;
    mutable QList<QMetaObject::Connection> m_connections;
    mutable QHash<QPersistentModelIndex, QAccessible::Id> m_children;
};

}  // namespace

namespace detail {

// Returns null for objects that are not a FileListView, so other widget types fall through to
// other factories.
QAccessibleInterface* fileListAccessibleFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<FileListView*>(object);
    return view ? new FileListAccessible(view) : nullptr;
}

void installFileListAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&fileListAccessibleFactory>();
}

}  // namespace detail

}  // namespace fluent::collections
