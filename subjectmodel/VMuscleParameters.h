#pragma once
// The five parameters of one musculotendon unit, in the order the muscle node and the model
// files keep them. Lengths and velocities are in whatever unit the caller uses consistently for
// the parameters and the musculotendon state (the muscle force function uses millimetres).

struct VMuscleParameters {
  double maximum_force = 0.0;         // maximum isometric fibre force, newtons
  double optimal_fibre_length = 0.0;  // fibre length of maximum active force
  double tendon_slack_length = 0.0;   // tendon length below which the tendon carries no force
  double pennation_angle = 0.0;       // angle between fibres and tendon, degrees
  double maximum_velocity = 0.0;      // maximum shortening velocity, optimal lengths per second
};
