#pragma once
// Run-time class records: every persistent class has one (name, schema, creation function, base), and
// registers it at static initialisation, so that an archive can name an object's class and create it again
// by name when reading.

#include <cstdint>
#include <string_view>
#include <vector>

class fwObject;

struct fwRuntimeClass
{
    const char* m_name;           // the class name as archives store it
    uint16_t m_schema;            // schema number; 0xFFFF for classes that cannot be archived
    fwObject* (*m_create)();      // null for abstract or non-serial classes
    const fwRuntimeClass* m_base; // null only for the root class

    // True when this class is `base` or derives from it through the chain of base records.
    bool IsDerivedFrom(const fwRuntimeClass* base) const;
    // A new object of this class, or null when the class cannot be created by name.
    fwObject* CreateObject() const;

    // The registered class of that name (exact, case-sensitive as the archives write it), or null.
    static const fwRuntimeClass* FromName(std::string_view name);
    // Every registered class in registration order.
    static const std::vector<const fwRuntimeClass*>& All();
    // Adds a record to the process-wide list; a second record of the same name is ignored.
    static void Register(const fwRuntimeClass* cls);
};

// A static object of this type registers a class when the program starts.
struct fwClassRegistrar
{
    explicit fwClassRegistrar(const fwRuntimeClass* cls) { fwRuntimeClass::Register(cls); }
};

constexpr uint16_t fwNoSchema = 0xFFFF;

// In the class body: run-time identity without creation by name.
#define FW_DECLARE_DYNAMIC(cls)                                                                                     \
public:                                                                                                            \
    static const fwRuntimeClass class##cls;                                                                        \
    static const fwRuntimeClass* ThisClass() { return &class##cls; }                                               \
    const fwRuntimeClass* GetRuntimeClass() const override;

// In the class body: run-time identity with creation by name (the class needs a default constructor).
#define FW_DECLARE_SERIAL(cls)                                                                                      \
    FW_DECLARE_DYNAMIC(cls)                                                                                        \
    static fwObject* CreateObject();

// In the class's source file.
#define FW_IMPLEMENT_DYNAMIC(cls, base)                                                                             \
    const fwRuntimeClass cls::class##cls = {#cls, fwNoSchema, nullptr, &base::class##base};                        \
    const fwRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }                                \
    static const fwClassRegistrar s_fwRegister_##cls(&cls::class##cls);

#define FW_IMPLEMENT_SERIAL(cls, base, schema)                                                                      \
    fwObject* cls::CreateObject() { return new cls; }                                                              \
    const fwRuntimeClass cls::class##cls = {#cls, schema, &cls::CreateObject, &base::class##base};                 \
    const fwRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }                                \
    static const fwClassRegistrar s_fwRegister_##cls(&cls::class##cls);

#define FW_RUNTIME_CLASS(cls) (&cls::class##cls)
