#pragma once
// What the utility library needs of the application shell, as an interface the shell implements.
// Until the shell installs its implementation (and in tools and tests that install none), the defaults
// answer: the built-in product name, no splash window, millimetre units.

#include <QString>

class utAppServices
{
public:
    virtual ~utAppServices();
    // The product name: the resource library's name once it is loaded, else the built-in "Kerfix Pro".
    virtual QString GetProductName() const = 0;
    // Ends the splash window when it is showing; nothing otherwise.
    virtual void HideSplashScreen() = 0;
    // The job's unit name (the millimetre or the inch text chosen by the material block's unit flag).
    virtual QString GetJobUnitsName() const = 0;
    // Raises (true) or lowers (false) the process-wide working count.
    virtual void ChangeWorkingCount(bool increase) = 0;
};

// The installed services, or null. The caller keeps ownership; installing null removes them.
void utSetAppServices(utAppServices* services);
utAppServices* utGetAppServices();

// The built-in product name.
inline const char* const kBuiltInProductName = "Kerfix Pro";

// Forwarders with the defaults above.
QString GetProductName();
void HideSplashScreen();
QString GetJobUnitsName();
