#pragma once

#include "core/QLString.h"

// Building and releasing the module's process-wide objects (reached through
// Globals()).
//
// InitModuleObjects, in this order: the system command wrapper on `handle`
// (started as "KVPayment"); the crypto library's handle
// ("Application.QLCrypt"); the application name ("BaseInfo.AppName"); the
// crypto wrapper; the resource library of the application; TSysProperty
// (whose tables are then loaded); the communication library's handle
// ("Application.QLCom"); the file manager object (TFileManage, on the
// "Application.FileManage" and "Application.QLExcel" handles, the latter
// taken right after the crypto handle); TQLCom; the module settings.
// Handles are found with GetLibraryHandle, which asks the host to load a
// missing library. The print wrapper ("Application.QLPrint",
// session/PrintWrapper.h) is made on its first use instead, so that a
// host without a print library runs every other window.
//
// A step that fails raises its TException; everything built before it is
// released again, so the module is either fully initialised or not at all.
// Objects of an earlier initialisation are released first.
void InitModuleObjects(void* sysCmdHandle);

// Destroys the objects in the unload order: TSysProperty, TQLCom, the print
// wrapper, the file manager object, the module settings, the resource
// library, the crypto wrapper and last the system command wrapper. Each
// pointer in Globals() is null once its object is gone; what was never
// built is skipped.
void ReleaseModuleObjects();

inline constexpr const char* kModuleName = "KVPayment";
// Session values where the module leaves the text of its last failure at a
// C entry point, for hosts that cannot catch C++ exceptions; removed again
// by the next successful InitModule.
inline constexpr const char* kInitErrorKey = "KVPayment.InitError";
inline constexpr const char* kLastErrorKey = "KVPayment.LastError";
