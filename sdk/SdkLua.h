#pragma once
// The Lua surfaces of the SDK layer; RegisterSdkLua installs them all, once per process.
namespace halvornsdk {

void RegisterHalvornSDKLua();
void RegisterUserDataCenterModuleLua();
void RegisterHVCustomServiceModuleLua();
void RegisterInitSdkLua();
void RegisterNotifyMgrLua();
void RegisterSdkLua();

}  // namespace halvornsdk
