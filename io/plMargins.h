#pragma once
// The margins of a sheet and the gaps between the plates laid out on it, in the job's units. The margins keep
// their own unit record wherever they are stored ("InMM", the job's unit when written) and are converted when
// they are read into a job of the other unit.

#include <QString>

class utParameterObject;

namespace plUnits {
constexpr double kMMToInch = 0.03937007874;
constexpr double kInchToMM = 25.4;
// The factor that turns a length stored in storedInMM into the job's unit (1 when they agree).
double Factor(bool storedInMM);
// A registry value's name, and the document parameter's (the same name after a "_").
QString RegistryKey(const char* key);
QString ParameterKey(const char* key);
// What reading a document parameter version defaults to (the value is not used).
constexpr int kUnreadVersion = 999;
} // namespace plUnits

struct plMargins
{
    static constexpr int kVersion = 1;

    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double xSpacing = 0.0;
    double ySpacing = 0.0;

    // "_plmVersion" 1, "_plmInMM", then the six doubles; false without a list.
    bool WriteToParameters(utParameterObject* params) const;
    // False without a list or without an int "_plmVersion". Each value missing from the list takes the value in
    // force and is stored back; the lengths are converted by the stored unit.
    bool ReadFromParameters(utParameterObject* params);
    // Nothing for an empty section name.
    void WriteToRegistry(const QString& section) const;
    void ReadFromRegistry(const QString& section);

private:
    void Convert(bool storedInMM);
};
