/*
 * Gathers the video start-up registrations into one call: the material shaders first, then the Lua
 * classes.
 */
#include "media/VideoLua.h"

#include "media/VideoPlayerController.h"
#include "media/VideoPlayerHelper.h"
#include "media/VideoPlayerPool.h"
#include "media/VideoPlayerShowBase.h"
#include "media/VideoPlayerShowUrl1.h"
#include "media/VideoPlayerSupport.h"
#include "platform/engine/Shader.h"
#include "platform/video/VideoPlayer.h"


void RegisterVideoLua() {
  // The names come from MaterialName, so what is registered here matches what it returns for these
  // five types. Another background type has to be added to this list for its shader to be
  // registered here.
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
