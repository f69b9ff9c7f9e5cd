#include "bridge/itemaccessibility.h"

#include <QAccessible>
#include <QQuickItem>

namespace {

// Qt Quick's own interface for an item, with the disabled state filled in. Everything
// else is the inner interface's answer, its action, text and value parts included.
class ItemInterface : public QAccessibleInterface
{
public:
    ItemInterface(QAccessibleInterface *inner, QAccessible::Id innerId)
        : inner(inner), innerId(innerId)
    {
    }
    // The inner interface is in Qt's cache under its own id; it goes with this one.
    ~ItemInterface() override { QAccessible::deleteAccessibleInterface(innerId); }

    bool isValid() const override { return inner->isValid(); }
    QObject *object() const override { return inner->object(); }
    QWindow *window() const override { return inner->window(); }
    QVector<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return inner->parent(); }
    QAccessibleInterface *child(int index) const override { return inner->child(index); }
    int childCount() const override { return inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return inner->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { inner->setText(t, text); }
    QRect rect() const override { return inner->rect(); }
    QAccessible::Role role() const override { return inner->role(); }
    QAccessible::State state() const override
    {
        QAccessible::State state = inner->state();
        const auto *item = qobject_cast<const QQuickItem *>(inner->object());
        if (item && !item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
    QColor foregroundColor() const override { return inner->foregroundColor(); }
    QColor backgroundColor() const override { return inner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return inner->interface_cast(type);
    }
    void virtual_hook(int id, void *data) override { inner->virtual_hook(id, data); }

private:
    QAccessibleInterface *inner;
    QAccessible::Id innerId;
};

bool creatingInner = false;

// Asked first for every object: for a Qt Quick item it lets Qt Quick's own factory make
// the inner interface (this factory steps aside while it does) and wraps it.
QAccessibleInterface *itemFactory(const QString &, QObject *object)
{
    if (creatingInner || !qobject_cast<QQuickItem *>(object))
        return nullptr;
    creatingInner = true;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    creatingInner = false;
    if (!inner)
        return nullptr;
    return new ItemInterface(inner, QAccessible::uniqueId(inner));
}

} // namespace

void installItemAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(itemFactory);
}
