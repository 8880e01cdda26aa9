/*
 * Gives the avatar and nickname requests their addresses; callers set the rest.
 */
#include "mine/KOInfosEditRequests.h"

#include "session/KRVUrlCode.h"

KOInfosEditPhoto::KOInfosEditPhoto() {
    setRequestURL(KRVUrlCode::m_users_modify_photo());
}

KOInfosEditNickName::KOInfosEditNickName() {
    setRequestURL(KRVUrlCode::m_users_modify_nickname());
}
