#pragma once
// One byte of flags per edge of the Voronoi kit's diagram: whether the kit's edge selection kept the edge
// (valid), whether the current edge walk has passed it (visited), and whether the corner filter removed it
// (excluded). The edge indices come from the kit and are not checked.

#include <cstddef>

class vdEdgeFlags
{
public:
    enum : unsigned char
    {
        kValid = 1,
        kVisited = 2,
        kExcluded = 4,
    };

    // Zeroed flags for `count` edges; when they cannot be allocated the array stays null (IsNull).
    explicit vdEdgeFlags(int count);
    ~vdEdgeFlags();
    vdEdgeFlags(const vdEdgeFlags&) = delete;
    vdEdgeFlags& operator=(const vdEdgeFlags&) = delete;

    bool IsNull() const { return m_flags == nullptr; }
    int GetLength() const { return m_length; }

    void SetValid(int edge, bool on) { Set(edge, kValid, on); }
    bool IsValid(int edge) const { return (m_flags[edge] & kValid) != 0; }
    void SetVisited(int edge, bool on) { Set(edge, kVisited, on); }
    bool IsVisited(int edge) const { return (m_flags[edge] & kVisited) != 0; }
    void SetExcluded(int edge, bool on) { Set(edge, kExcluded, on); }
    bool IsExcluded(int edge) const { return (m_flags[edge] & kExcluded) != 0; }

    // Clears the visited bit of every edge.
    void ClearVisited();
    // Frees the array; the length becomes 0.
    void Release();

private:
    void Set(int edge, unsigned char bit, bool on)
    {
        if (on)
            m_flags[edge] = static_cast<unsigned char>(m_flags[edge] | bit);
        else
            m_flags[edge] = static_cast<unsigned char>(m_flags[edge] & ~bit);
    }

    int m_length = 0;
    unsigned char* m_flags = nullptr;
};
