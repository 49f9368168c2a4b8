#include "services/reference_player/reference_audio_player_controller.h"
