#include "game/audio/sound_manager.h"

#include "game/record/singleton.h"

#include <string_view>
#include <unordered_map>

#include "platform/core/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace game {

SoundManager* SoundManager::control = nullptr;

namespace {

// The bank's names, in declared order, with the field that holds each source.
using Field = eng::Handle SoundManager::*;
const std::pair<const char*, Field> kBank[] = {
    {"NewAreaIntro", &SoundManager::NewAreaIntro},
    {"AreaStart", &SoundManager::AreaStart},
    {"AreaClear", &SoundManager::AreaClear},
    {"Area135Music", &SoundManager::Area135Music},
    {"Area24Music", &SoundManager::Area24Music},
    {"Area6Music", &SoundManager::Area6Music},
    {"BonusStageMusic", &SoundManager::BonusStageMusic},
    {"Die", &SoundManager::Die},
    {"Pop", &SoundManager::Pop},
    {"LifeLost", &SoundManager::LifeLost},
    {"GameOver", &SoundManager::GameOver},
    {"PutBomb", &SoundManager::PutBomb},
    {"Explosion", &SoundManager::Explosion},
    {"GetPowerUps", &SoundManager::GetPowerUps},
    {"PowerUpsMusic", &SoundManager::PowerUpsMusic},
    {"Pause", &SoundManager::Pause},
    {"Ending", &SoundManager::Ending},
};

// One hash lookup and one string comparison per request.
const std::unordered_map<std::string_view, Field>& bankIndex() {
    static const auto index = [] {
        std::unordered_map<std::string_view, Field> m;
        for (auto& [name, field] : kBank) m.emplace(name, field);
        return m;
    }();
    return index;
}

} // namespace

SoundManager::~SoundManager() {
    if (control == this) control = nullptr;
}

void SoundManager::fields(eng::FieldVisitor& f) {
    for (auto& [name, field] : kBank) f(eng::FieldKey(name), this->*field);
}

bool SoundManager::isOwnChild(const eng::GameObject& o) const {
    for (const eng::GameObject* p = o.parent(); p; p = p->parent())
        if (p == &object()) return true;
    return false;
}

void SoundManager::created() {
    if (!becomeControl(control, *this, false)) return;
    // The scene names sources by object name, and the first object of that name wins. A banner
    // may share a sound's name ("AreaClear"): a source of the bank's own is the one meant.
    for (auto& [name, field] : kBank) {
        const eng::GameObject* set = (this->*field).get();
        if (!set || isOwnChild(*set)) continue;
        if (eng::GameObject* own = object().findChild(set->name)) this->*field = own->handle();
    }
}

eng::GameObject* SoundManager::source(const std::string& sound) const {
    const auto& index = bankIndex();
    auto it = index.find(sound);
    if (it == index.end()) return nullptr;
    return (this->*(it->second)).get();
}

void playSound(const std::string& sound) {
    if (SoundManager* bank = SoundManager::control) bank->PlaySound(sound);
}

void SoundManager::PlaySound(const std::string& sound) {
    if (eng::GameObject* s = source(sound)) world().audio().play(*s);
}

void SoundManager::StopSound(const std::string& sound) {
    if (eng::GameObject* s = source(sound)) world().audio().stop(*s);
}

bool SoundManager::IsPlaying(const std::string& sound) const {
    const eng::GameObject* s = source(sound);
    return s && world().audio().isPlaying(*s);
}

} // namespace game
