#pragma once
// Whether the object under construction is one an archive makes to read into: its constructor may then leave
// out work whose result the read replaces (a fresh random identifier, say). True once only, for the object
// `ReadObject` is making, when its class derives from `base`; every other construction sees false.

struct fwRuntimeClass;

bool fwTakeMadeForLoading(const fwRuntimeClass* base);
