#pragma once

#include <QString>

// The outcome of loading one plugin file: whether it is loaded and, when not, why, with the
// loader's own words for the log.
struct AppPluginLoadStatus_t
{
    enum class Reason {
        Loaded,
        FileMissing, // no such file in the program folder
        NotAPlugin, // not a library with plugin metadata (the loader's error says why)
        NoMetadata, // a plugin without "name" and "version" in its metadata
        WrongInterface, // a plugin of another interface
        WrongInterfaceVersion, // a plugin of another version of the app-plugin interface
        NoInstance, // the library would not load or made no root object
        NotAnAppPlugin, // the root object does not implement the interface
        InitFailed, // initAppPlugin threw
    };

    bool loaded = false;
    QString fileName; // as the plugin table names it ("Alboro.dll")
    Reason reason = Reason::Loaded;
    QString errorString; // for the log; empty when loaded
};
