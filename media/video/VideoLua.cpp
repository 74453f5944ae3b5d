/*
 * Makes the video side usable from scripts: it first adds the background shaders to the engine by
 * name, then runs the Lua registration of each video component in turn.
 */
#include "media/video/VideoLua.h"

#include "media/video/VideoPlayerController.h"
#include "media/video/VideoPlayerHelper.h"
#include "media/video/VideoPlayerPool.h"
#include "media/video/VideoPlayerShowBase.h"
#include "media/video/VideoPlayerShowUrl1.h"
#include "media/video/VideoPlayerSupport.h"
#include "platform/engine/Shader.h"
#include "platform/video/VideoPlayer.h"


void RegisterVideoLua() {
  // The names come from MaterialName, so they are not spelled out a second time here. A new
  // background type has to be added to this list.
  for (auto type : {VideoPlayerMaterialType::GreenBackground, VideoPlayerMaterialType::NoBackground,
                    VideoPlayerMaterialType::Green1Background, VideoPlayerMaterialType::PurpleBackground,
                    VideoPlayerMaterialType::BlackBackground})
    Engine::Shader::Add(VideoPlayerShowBase::MaterialName(type));
  Video::RegisterVideoPlayerLua();
  RegisterVideoPlayerHelperLua();
  RegisterVideoPlayerPoolLua();
  RegisterVideoPlayerSupportLua();
  RegisterVideoPlayerShowUrl1Lua();
  Halvorn::RegisterVideoPlayerControllerLua();
}
