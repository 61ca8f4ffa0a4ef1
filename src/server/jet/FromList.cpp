/*
 * Turns Jet's FROM list into the separate trees the generated query joins. Join items are first
 * resolved so that an unaliased table leaf becomes the very declared item of that name. They are
 * then folded into components, which are sets of leaf nodes compared by address; a join that
 * reaches into another component merges the two. The result lists each component's tree, followed
 * by the declared items that no join used.
 */
#include "server/jet/Generator.h"

#include "server/jet/JetError.h"

#include <QSet>
#include <functional>

namespace Jet {

namespace {

QString effectiveName(const TableRef &ref)
{
    return ref.alias.isEmpty() ? ref.name : ref.alias;
}

// Appends the non-join leaves of a tree, each left side before its right.
void collectLeaves(const TableRefPtr &ref, QVector<TableRefPtr> &out)
{
    if (ref->kind == TableRef::Join) {
        collectLeaves(ref->left, out);
        collectLeaves(ref->right, out);
    } else {
        out.append(ref);
    }
}

} // namespace

QVector<TableRefPtr> Generator::joinTrees(const QVector<TableRefPtr> &fromList)
{
    QVector<TableRefPtr> declared;
    QVector<TableRefPtr> joins;
    for (const TableRefPtr &item : fromList)
        (item->kind == TableRef::Join ? joins : declared).append(item);

    QVector<TableRefPtr> parts;
    if (joins.isEmpty()) {
        parts = declared;
    } else {
        QSet<const TableRef *> used;
        // Copies every join node so the parsed tree stays untouched, and swaps an unaliased table
        // leaf for the declared item of the same name, recording it as used. That shared pointer
        // is what lets two join items land in one component. Aliased tables and derived tables
        // keep their own nodes.
        std::function<TableRefPtr(const TableRefPtr &)> resolve =
            [&](const TableRefPtr &ref) -> TableRefPtr {
            if (ref->kind == TableRef::Join) {
                auto copy = std::make_shared<TableRef>(*ref);
                copy->left = resolve(ref->left);
                copy->right = resolve(ref->right);
                return copy;
            }
            if (ref->kind == TableRef::Table && ref->alias.isEmpty()) {
                for (const TableRefPtr &d : declared) {
                    if (sameName(effectiveName(*d), ref->name)) {
                        used.insert(d.get());
                        return d;
                    }
                }
            }
            return ref;
        };
        // A tree built so far and the addresses of the leaves in it.
        struct Component
        {
            TableRefPtr tree;
            QSet<const TableRef *> members;
        };
        QVector<Component> components;
        auto componentOf = [&](const TableRef *leaf) -> int {
            for (int i = 0; i < components.size(); ++i) {
                if (components[i].members.contains(leaf))
                    return i;
            }
            return -1;
        };
        for (const TableRefPtr &item : joins) {
            const TableRefPtr resolved = resolve(item);
            // Walk the left-deep chain of this item from its first table.
            QVector<TableRefPtr> chain;
            TableRefPtr node = resolved;
            while (node->kind == TableRef::Join) {
                chain.prepend(node);
                node = node->left;
            }
            // The first table may already belong to an earlier component. Take "A inner join B on
            // ..., B inner join C on ..." with A, B and C declared: the second item starts from
            // component {A, B}, and its step adds C, leaving one tree.
            int current = componentOf(node.get());
            if (current < 0) {
                components.append({node, {node.get()}});
                current = int(components.size()) - 1;
            }
            for (const TableRefPtr &step : chain) {
                QVector<TableRefPtr> rightLeaves;
                collectLeaves(step->right, rightLeaves);
                int other = -1;
                for (const TableRefPtr &leaf : rightLeaves) {
                    const int c = componentOf(leaf.get());
                    // A right side already inside the tree being extended would join the same
                    // table a second time, which is refused.
                    if (c == current)
                        throw JetError(QStringLiteral("联接中的“%1”已经联接过了")
                                           .arg(effectiveName(*leaf)),
                                       step->position);
                    if (c >= 0)
                        other = c;
                }
                auto join = std::make_shared<TableRef>(*step);
                join->left = components[current].tree;
                // The other component's whole tree becomes the right side and its entry is
                // removed. current moves down by one when the removed entry stood before it.
                if (other >= 0) {
                    join->right = components[other].tree;
                    components[current].members.unite(components[other].members);
                    components.removeAt(other);
                    if (other < current)
                        --current;
                } else {
                    join->right = step->right;
                    for (const TableRefPtr &leaf : rightLeaves)
                        components[current].members.insert(leaf.get());
                }
                components[current].tree = join;
            }
        }
        // Component trees come first, in the order they were started. Declared tables that no join
        // named follow, each as a part of its own.
        for (const Component &c : components)
            parts.append(c.tree);
        for (const TableRefPtr &d : declared) {
            if (!used.contains(d.get()))
                parts.append(d);
        }
    }
    return parts;
}

} // namespace Jet
