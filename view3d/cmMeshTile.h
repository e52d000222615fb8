#pragma once
// One tile of a height model: 16 x 16 cells, either an array of 256 heights or, while all of them are equal, only
// that one value. Cell (cx, cy) of the tile is values[cy * 16 + cx].

#include <cstddef>

inline constexpr float kUnsetHeight = 9999999.0f; // a cell without height
inline bool IsUnsetFloat(float z)
{
    return z == kUnsetHeight;
}

struct cmMeshTile
{
    static constexpr int kEdge = 16;
    static constexpr int kCells = kEdge * kEdge;

    float* values = nullptr; // owned; null while the tile is constant
    float constant = kUnsetHeight;

    cmMeshTile() = default;
    ~cmMeshTile() { delete[] values; }
    cmMeshTile(const cmMeshTile&) = delete;
    cmMeshTile& operator=(const cmMeshTile&) = delete;

    float GetHeight(int cx, int cy) const { return values ? values[cy * kEdge + cx] : constant; }
    // Writing the constant into a constant tile changes nothing; any other value makes the array (filled with the
    // constant). When the array cannot be allocated the write is dropped.
    void SetHeight(int cx, int cy, float z)
    {
        if (!values) {
            if (z == constant || !AllocateArray())
                return;
        }
        values[cy * kEdge + cx] = z;
    }
    // Makes the array, filled with the constant, when the tile has none; false when it cannot be allocated.
    bool AllocateArray();
    // Frees the array; the tile keeps only the constant.
    void FreeArray();
    // The constant becomes z; `compact` frees the array, else every cell gets z.
    void Fill(float z, bool compact);
    // Every cell equal to `from` becomes `to`.
    void ReplaceHeight(float from, float to);
    // Add dz to, or multiply by f, every cell that is not unset.
    void AddHeight(float dz);
    void ScaleHeights(float f);
    // True when every cell equals the first (exactly); z receives the constant or the first cell.
    bool IsConstant(float& z) const;
};
