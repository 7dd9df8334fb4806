// Writes Natural Earth's land at 1:110m (world-atlas, TopoJSON) as the
// GeoJSON the map draws when it has no tiles. Degrees keep three decimals:
// a thousandth of a degree is finer than the outlines at this scale. Land
// cut by the 180th meridian (Fiji, Siberia, Antarctica) has edges from one
// side of the world to the other, which a flat map would draw across it:
// such land is drawn on past the meridian, and the coasts are lines of
// their own without the edges that remain.
//   node land_geojson.js OUT
'use strict';
const fs = require('fs');
const topojson = require('topojson-client');
const topology = require('world-atlas/land-110m.json');

const out = process.argv[2];
const land = topojson.feature(topology, topology.objects.land);

// A ring that crosses the meridian and comes back, drawn on past it with
// no step longer than half the world, where most of it lies. One that goes
// round the pole (Antarctica) cannot close that way and is kept.
function unwrapped(ring) {
  const out = [ring[0]];
  let shift = 0;
  for (let i = 1; i < ring.length; i++) {
    const step = ring[i][0] - ring[i - 1][0];
    if (step > 180) shift -= 360;
    else if (step < -180) shift += 360;
    out.push([ring[i][0] + shift, ring[i][1]]);
  }
  if (shift !== 0) return ring;
  const middle = out.reduce((sum, point) => sum + point[0], 0) / out.length;
  const back = 360 * Math.round(middle / 360);
  return out.map(([lon, lat]) => [lon - back, lat]);
}

// The coasts: every ring's edges but those that still run across the world.
const coasts = [];
for (const { geometry } of land.features) {
  const polygons = geometry.type === 'Polygon' ? [geometry.coordinates] : geometry.coordinates;
  for (const polygon of polygons) {
    for (let r = 0; r < polygon.length; r++) {
      const ring = (polygon[r] = unwrapped(polygon[r]));
      let line = [ring[0]];
      for (let i = 1; i < ring.length; i++) {
        if (Math.abs(ring[i][0] - ring[i - 1][0]) > 180) {
          if (line.length > 1) coasts.push(line);
          line = [];
        }
        line.push(ring[i]);
      }
      if (line.length > 1) coasts.push(line);
    }
  }
}
for (const feature of land.features) feature.properties = { part: 'land' };
land.features.push({ type: 'Feature', properties: { part: 'coast' }, geometry: { type: 'MultiLineString', coordinates: coasts } });
const text = JSON.stringify(land, (key, value) => (typeof value === 'number' ? Math.round(value * 1000) / 1000 : value));
fs.writeFileSync(out + '.part', text);
fs.renameSync(out + '.part', out);
