#pragma once

// The process-wide instance pointer of a service class T that exists once:
// the constructor stores the object, the destructor clears the pointer
// again (only when it still names this object), so getInstance is null
// before the service is built and after it is gone. A service whose own
// constructor throws is cleared as well, since this base is then destroyed.
//
// T derives from XCInstancePointer<T> and hands its own `this` to it.
template <class T> class XCInstancePointer {
public:
    static T* getInstance() { return s_instance; }

protected:
    explicit XCInstancePointer(T* self) : m_self(self) { s_instance = self; }
    ~XCInstancePointer() {
        if (s_instance == m_self)
            s_instance = nullptr;
    }
    XCInstancePointer(const XCInstancePointer&) = delete;
    XCInstancePointer& operator=(const XCInstancePointer&) = delete;

private:
    T* m_self;
    static inline T* s_instance = nullptr;
};
