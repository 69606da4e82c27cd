// The owning list: an ordered, doubly linked list of references. It has no lock of its own; its owner's lock
// guards it.
#pragma once

#include "core/RefObject.h"
#include "platform/win/errors.h"

#include <cstring>
#include <new>
#include <stdexcept>

// Thrown for an index beyond the count or links that disagree with the count. Neither can happen while every
// user holds the owner's lock.
class CListConsistencyError : public std::logic_error {
public:
    CListConsistencyError() : std::logic_error("reference list is inconsistent"), m_hr(E_FAIL) {}
    HRESULT Code() const { return m_hr; }

private:
    HRESULT m_hr;
};

template <typename T>
class CRefList {
    struct Node {
        Node* prev;
        Node* next;
        T* element;
    };

public:
    using POSITION = const void*;

    CRefList() = default;
    CRefList(const CRefList&) = delete;
    CRefList& operator=(const CRefList&) = delete;
    ~CRefList() { ReleaseAll(); }

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // The caller has already taken the reference that the entry will own. A node that cannot be allocated
    // throws std::bad_alloc and leaves the list unchanged.
    POSITION AddTail(T* element) {
        Node* node = new Node{m_pTail, nullptr, element};
        (m_pTail != nullptr ? m_pTail->next : m_pHead) = node;
        m_pTail = node;
        ++m_nCount;
        return node;
    }

    // Moves every entry of `other`, in order, to the tail of this list, with the references they own. Needs
    // no allocation, so it cannot fail; `other` is left empty.
    void MoveAllFrom(CRefList& other) noexcept {
        if (&other == this || other.m_pHead == nullptr) {
            return;
        }
        other.m_pHead->prev = m_pTail;
        (m_pTail != nullptr ? m_pTail->next : m_pHead) = other.m_pHead;
        m_pTail = other.m_pTail;
        m_nCount += other.m_nCount;
        other.m_pHead = other.m_pTail = nullptr;
        other.m_nCount = 0;
    }

    // Each removal hands the entry's reference to the caller. The list must not be empty.
    T* RemoveHead() { return Unlink(Checked(m_pHead)); }
    T* RemoveTail() { return Unlink(Checked(m_pTail)); }
    T* RemoveAt(POSITION position) { return Unlink(Checked(ToNode(position))); }

    POSITION GetHeadPosition() const { return m_pHead; }
    // Returns the element at `position` and moves `position` on to the next entry (null after the last).
    T* GetNext(POSITION& position) const {
        const Node* node = Checked(ToNode(position));
        position = node->next;
        return node->element;
    }
    T* GetAt(POSITION position) const { return Checked(ToNode(position))->element; }

    // The element at a zero-based index, found by walking from the head; no reference is handed over.
    T* GetAtIndex(int index) const {
        if (index < 0 || index >= m_nCount) {
            throw CListConsistencyError();
        }
        const Node* node = m_pHead;
        for (int i = 0; i < index; ++i) {
            node = Checked(node)->next;
        }
        return Checked(node)->element;
    }

    // The first entry from the head whose 6-byte MAC address equals `mac`, or null. Null entries are skipped.
    POSITION FindByMac(const BYTE* mac) const {
        int seen = 0;
        for (const Node* node = m_pHead; node != nullptr; node = node->next) {
            if (++seen > m_nCount) {
                throw CListConsistencyError();
            }
            if (node->element != nullptr && std::memcmp(node->element->m_MacAddress, mac, 6) == 0) {
                return node;
            }
        }
        return nullptr;
    }

    // Removes the entries one by one from the tail towards the head, releasing each non-null element right
    // after its removal.
    void ReleaseAll() {
        while (m_pTail != nullptr) {
            T* element = RemoveTail();
            if (element != nullptr) {
                element->Release();
            }
        }
        if (m_nCount != 0) {
            throw CListConsistencyError();
        }
    }

private:
    static const Node* ToNode(POSITION position) { return static_cast<const Node*>(position); }

    static Node* Checked(const Node* node) {
        if (node == nullptr) {
            throw CListConsistencyError();
        }
        return const_cast<Node*>(node);
    }

    T* Unlink(Node* node) {
        if (m_nCount <= 0) {
            throw CListConsistencyError();
        }
        (node->prev != nullptr ? node->prev->next : m_pHead) = node->next;
        (node->next != nullptr ? node->next->prev : m_pTail) = node->prev;
        --m_nCount;
        T* element = node->element;
        delete node;
        return element;
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
};
