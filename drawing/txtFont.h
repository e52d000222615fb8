#pragma once
// The font that turns character codes into characters of a text block. The base holds the metrics every
// font has and the description text that lines and characters keep; TrueType fonts (txtTtfFont) and the
// single-line fonts (txtKorvaneFont) build the characters.

#include <QString>

#include <cstdint>

class fwArchive;
class txtChar;
class txtKerningPairs;

class txtFont
{
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kTrueType = 0;
    static constexpr int32_t kSingleLine = 1;

    // The fields of a font description.
    struct Description
    {
        int32_t version = 0;
        int32_t kind = 0;
        QString name;
        double height = 0.0;
        double scale = 0.0;
        double ascent = 0.0;
        double descent = 0.0;
        double designHeight = 0.0;
        double sixthFactor = 0.0;
        bool styleFlag = false;
        int32_t weight = 400;
        bool vertical = false;
    };

    explicit txtFont(int32_t kind);
    virtual ~txtFont();
    txtFont(const txtFont&) = delete;
    txtFont& operator=(const txtFont&) = delete;

    // A new character of the code, kerning the previous character against it; null when none can be made.
    virtual txtChar* GetChar(int code, txtChar* previous) = 0;
    virtual bool IsVerticalFont() const { return m_vertical; }
    // False for a negative height or a design height of 0 or below; otherwise sets the height and the scale.
    virtual bool SetHeight(double height);
    virtual QString GetDescription() = 0;

    // Reads a description; false for a version above 3 or a missing field.
    static bool ParseDescription(const QString& description, Description* out);
    // The height field of a readable description.
    static bool GetDescriptionHeight(const QString& description, double* height);

    // The font header of single-line font files.
    void SerializeVersionInfo(fwArchive& ar);

    bool IsInvalid() const { return m_invalid; }
    int32_t GetKind() const { return m_kind; }
    const QString& GetName() const { return m_name; }
    double GetHeight() const { return m_height; }
    double GetScale() const { return m_scale; }
    double GetAscent() const { return m_ascent; }
    double GetDescent() const { return m_descent; }
    double GetDesignHeight() const { return m_designHeight; }
    double GetSixthFactor() const { return m_sixthFactor; }
    bool GetStyleFlag() const { return m_styleFlag; }
    int32_t GetWeight() const { return m_weight; }
    const txtKerningPairs* GetKerningPairs() const { return m_kerningPairs; }

    // For writers of font files and tests: the header fields as given.
    void SetMetrics(const QString& name, double height, double scale, double ascent, double descent,
                    double designHeight);
    void SetKerningPairs(txtKerningPairs* pairs);
    void SetStyle(bool styleFlag, int32_t weight, bool vertical);

protected:
    // The description's common part, up to and including the comma after the vertical flag.
    QString GetBaseDescription() const;
    // GetDescription, made again only when the height or the scale changed since it was last made.
    const QString& GetCachedDescription();
    void InvalidateDescription() { m_descriptionCache.clear(); }

    bool m_invalid = false;
    int32_t m_kind = 0;
    QString m_name;
    double m_height = 1.0;
    double m_scale = 1.0;
    double m_ascent = 1.0;
    double m_descent = 0.0;
    double m_designHeight = 1.0;
    double m_sixthFactor = 1.0;
    int32_t m_styleFlag = 0;
    int32_t m_weight = 400;
    bool m_vertical = false;
    txtKerningPairs* m_kerningPairs = nullptr;

private:
    QString m_descriptionCache;
    double m_cachedHeight = 0.0;
    double m_cachedScale = 0.0;
};
