#pragma once

#include <atomic>

// The process-wide instance pointer of a service class T that exists once;
// every such service of the system is reached through it. The constructor
// publishes the object (or, for a service whose members must be built
// first, publishInstance does it once the object is whole), and the
// destructor withdraws it again when it still names this object (a service
// that must not be reached while it shuts down withdraws it early), so
// getInstance is null before the service is built and after it is gone. A
// service whose own constructor throws is withdrawn as well, since this
// base is then destroyed. The pointer is atomic: threads may ask for it
// while the service is built or taken down.
//
// T derives from XCInstancePointer<T> and hands its own `this` to it.
template <class T> class XCInstancePointer {
public:
    static T* getInstance() { return s_instance.load(); }

protected:
    explicit XCInstancePointer(T* self, bool publishNow = true) : m_self(self) {
        if (publishNow)
            s_instance.store(self);
    }
    ~XCInstancePointer() { withdrawInstance(); }
    XCInstancePointer(const XCInstancePointer&) = delete;
    XCInstancePointer& operator=(const XCInstancePointer&) = delete;

    void publishInstance() { s_instance.store(m_self); }
    void withdrawInstance() {
        T* self = m_self;
        s_instance.compare_exchange_strong(self, nullptr);
    }

private:
    T* m_self;
    static inline std::atomic<T*> s_instance{nullptr};
};
