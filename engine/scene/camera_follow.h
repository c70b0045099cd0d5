// The cameras' ties to the running room's instances: the instance a camera
// or a legacy view follows (an instance id, or the oldest usable instance of
// an object), a camera's per-frame update (its update script, else following
// that instance), and the instance camera scripts run as, made at room start
// and dropped at room end. The camera manager (engine/graphics) owns the
// cameras and only holds the script instance; without the collector the room
// end frees it here. Main thread only.
#pragma once

#include <cstdint>

class CCamera;
class CInstance;
struct CRoom;

// An instance id, else the oldest usable instance of the object or its
// descendants; deactivated and destroyed ones never count. Null when none.
CInstance* Camera_FindFollowTarget(int32_t target);
// Once per frame: the update script, or else following the target (its
// box recomputed first when stale); rebuilt when dirty. An update script
// that destroys the camera ends the update.
void Camera_Update(CCamera* camera);

// g_RoomSwitchHooks' room start and end of the cameras: the script instance
// made on first use and the view slots refreshed; at the end the instance
// dropped (freed when the collector is off) and the room's cameras gone.
void Camera_RoomStart(CRoom* room);
void Camera_RoomEnd();
