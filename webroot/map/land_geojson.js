// Writes Natural Earth's land at 1:110m (world-atlas, TopoJSON) as the
// GeoJSON the map draws when it has no tiles. Degrees keep three decimals:
// a thousandth of a degree is finer than the outlines at this scale.
//   node land_geojson.js OUT
'use strict';
const fs = require('fs');
const topojson = require('topojson-client');
const topology = require('world-atlas/land-110m.json');

const out = process.argv[2];
const land = topojson.feature(topology, topology.objects.land);
const text = JSON.stringify(land, (key, value) => (typeof value === 'number' ? Math.round(value * 1000) / 1000 : value));
fs.writeFileSync(out + '.part', text);
fs.renameSync(out + '.part', out);
