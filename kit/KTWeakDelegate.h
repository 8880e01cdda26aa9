#pragma once

#include <QObject>
#include <QPointer>

// A delegate that is not owned. When the delegate is a QObject it is held weakly: once it is
// destroyed, get() answers nullptr instead of a dangling pointer. Other delegates are held as
// given; their owners keep them alive.
template <typename T> class KTWeakDelegate {
public:
    KTWeakDelegate() = default;

    void set(T* delegate) {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject*>(delegate);
        m_isObject = !m_object.isNull();
    }
    T* get() const { return m_isObject && m_object.isNull() ? nullptr : m_delegate; }

private:
    T* m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
